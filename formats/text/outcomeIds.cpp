/*
 * Makes names into valid, distinct ids. Each name is repaired, a repeat gets a numeric suffix not
 * yet in the list, and the callback hears of every name that changed.
 */
#include "formats/text/outcomeIds.h"

#include <string>
#include <unordered_map>

#include "core/identifiers.h"

void MakeIdsValidAndUnique(const ZUN_stringArray& source, ZUN_idArray& target,
                           const std::function<void(const char* name, const char* id)>& changed) {
    target.Flush();
    std::unordered_map<std::string, int> nextSuffix;
    for (int i = 0; i < source.GetSize(); ++i) {
        const char* name = source.GetString(i);
        std::string id = name == nullptr ? "" : name;
        RepairIdentifier(id, 'x');  // keeps a valid name; an empty one becomes "x"
        if (target.FindString(id.c_str()) >= 0) {
            // For the names a, a, a the ids are a, a1, a2: nextSuffix holds each id's next number
            // to try, so later repeats skip numbers already used.
            int& suffix = nextSuffix.try_emplace(id, 1).first->second;
            std::string unique = id + std::to_string(suffix);
            while (target.FindString(unique.c_str()) >= 0) unique = id + std::to_string(++suffix);
            ++suffix;
            id.swap(unique);
        }
        target.Add(id.c_str());
        if (changed && (name == nullptr || id != name)) changed(name == nullptr ? "" : name, id.c_str());
    }
}
