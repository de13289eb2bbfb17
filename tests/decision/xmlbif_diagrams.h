// A small reader of XMLBIF 0.3 influence diagrams (variables of TYPE
// "nature", "decision" and "utility" with their definitions) into the plan
// the influence-diagram oracle enumerates, for the public diagram files.
#pragma once

#include <string>

#include "diagram_helpers.h"

namespace decision_test {

// False, with a message in error, when the file cannot be read or parsed.
bool ReadXmlBifDiagram(const std::string& path, DiagramPlan& plan, std::string& error);

}  // namespace decision_test
