// Outcome identifiers from the state names a file gives.
#pragma once

#include "core/stringArrays.h"

// Turns state names into outcome identifiers: each is repaired into a valid
// identifier, and one equal to an earlier identifier gets the smallest number
// suffix that makes it unique. The identifiers only accumulate, so a suffix
// found taken stays taken: the search for a repaired name resumes after the
// last suffix it gave, which keeps the whole list linear however many names
// repeat.
void MakeIdsValidAndUnique(const ZUN_stringArray& source, ZUN_idArray& target);
