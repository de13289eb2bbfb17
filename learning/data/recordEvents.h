// What the work on one data record told the world, kept so that records can
// be worked on other threads and told in record order on the calling one:
// the entries logged on the caller's log and on the working copy's log, and
// the progress reports, in the order they happened. Replayed on the calling
// thread, record after record, they give the caller exactly what working
// the records there one after the other would have given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/logger.h"
#include "network/network.h"

class ZUN_recordEvents {
public:
    enum Target { CALLER_LOG, COPY_LOG };

    ZUN_recordEvents();
    ZUN_recordEvents(const ZUN_recordEvents&) = delete;
    ZUN_recordEvents& operator=(const ZUN_recordEvents&) = delete;

    // A redirect that keeps every entry as one of the given log (borrowed:
    // it lives as long as this object).
    ZUN_loggerRedirect* Redirect(Target log) { return log == CALLER_LOG ? &caller_ : &copy_; }
    // A progress callback that keeps every report and answers true.
    ZUN_progress* Progress() { return &progress_; }

    // The events kept so far; a record's events run from its mark to the next.
    std::size_t Mark() const { return events_.size(); }
    void Clear() { events_.clear(); }

    // Tells the events from begin to end: entries to the given logs, reports
    // to progress (when given). False as soon as a report is answered false
    // (the later events are not told).
    bool Replay(std::size_t begin, std::size_t end, ZUN_logger& caller, ZUN_logger& copy,
                ZUN_progress* progress) const;

private:
    struct Event {
        enum Kind { CALLER_ENTRY, COPY_ENTRY, REPORT } kind;
        int code;
        double value;
        bool hasText;
        std::string text;
    };
    class Tap : public ZUN_loggerRedirect {
    public:
        Tap(std::vector<Event>& events, Event::Kind kind) : events_(events), kind_(kind) {}
        void Log(int code, const char* text) override;
        ZUN_loggerRedirect* Clone() const override { return new Tap(*this); }

    private:
        std::vector<Event>& events_;
        Event::Kind kind_;
    };
    class Reports : public ZUN_progress {
    public:
        explicit Reports(std::vector<Event>& events) : events_(events) {}
        bool Report(const char* text, double value) override;

    private:
        std::vector<Event>& events_;
    };

    std::vector<Event> events_;
    Tap caller_;
    Tap copy_;
    Reports progress_;
};
