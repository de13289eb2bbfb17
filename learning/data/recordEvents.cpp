/*
 * The recording side of ZUN_recordEvents: both log taps and the progress tap append to the one
 * shared events_ vector, so entries and reports keep the order in which they happened, and Replay
 * walks a slice of that vector back out to real logs and progress.
 */
#include "learning/data/recordEvents.h"

ZUN_recordEvents::ZUN_recordEvents()
    : caller_(events_, Event::CALLER_ENTRY), copy_(events_, Event::COPY_ENTRY), progress_(events_) {}

void ZUN_recordEvents::Tap::Log(int code, const char* text) {
    // A null text is stored as an empty string with hasText false, so Replay can hand null back
    // rather than an empty string.
    events_.push_back({kind_, code, 0.0, text != nullptr, text != nullptr ? text : ""});
}

bool ZUN_recordEvents::Reports::Report(const char* text, double value) {
    events_.push_back({Event::REPORT, 0, value, text != nullptr, text != nullptr ? text : ""});
    return true;
}

bool ZUN_recordEvents::Replay(std::size_t begin, std::size_t end, ZUN_logger& caller, ZUN_logger& copy,
                              ZUN_progress* progress) const {
    for (std::size_t i = begin; i < end; ++i) {
        const Event& event = events_[i];
        const char* text = event.hasText ? event.text.c_str() : nullptr;
        switch (event.kind) {
            case Event::CALLER_ENTRY:
                caller.LogError(event.code, text, nullptr);
                break;
            case Event::COPY_ENTRY:
                copy.LogError(event.code, text, nullptr);
                break;
            case Event::REPORT:
                // A null progress skips the reports and carries on; a false answer stops before
                // any later event.
                if (progress != nullptr && !progress->Report(text, event.value)) return false;
                break;
        }
    }
    return true;
}
