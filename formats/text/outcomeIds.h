// Outcome identifiers from the state names a file gives.
#pragma once

#include <functional>

#include "core/stringArrays.h"

// Turns state names into outcome identifiers: each is repaired into a valid
// identifier, and one equal to an earlier identifier gets the smallest number
// suffix that makes it unique. The identifiers only accumulate, so a suffix
// found taken stays taken: the search for a repaired name resumes after the
// last suffix it gave, which keeps the whole list linear however many names
// repeat.
// When given, `changed` is told of each name whose identifier differs from it.
void MakeIdsValidAndUnique(const ZUN_stringArray& source, ZUN_idArray& target,
                           const std::function<void(const char* name, const char* id)>& changed = nullptr);
