// Scoped objects that editing operations hold on their network: the change
// batch (automatic updating runs once, when the outermost batch closes) and the
// flag guard that switches relevance reasoning off for one operation.
#pragma once

class ZUN_network;

// Takes part in the network's batch only when, at construction, no belief
// update is running and automatic updating (option bit 3) is on. The release
// that brings the batch depth back to 0 runs UpdateBeliefs when notify is set;
// an exception thrown by that update leaves the destructor. The update's status
// is not the editing operation's: UpdateBeliefs hands it to the network's update
// listener, and a failing update has written its code and message to the
// network's log, where the caller finds it.
class ZUN_changeGuard {
public:
    explicit ZUN_changeGuard(ZUN_network& network, bool notify = true);
    ~ZUN_changeGuard() noexcept(false);
    ZUN_changeGuard(const ZUN_changeGuard&) = delete;
    ZUN_changeGuard& operator=(const ZUN_changeGuard&) = delete;

    void SetNotify(bool notify) { notify_ = notify; }

private:
    ZUN_network* network_;
    int ticket_;
    bool notify_;
};

// Clears option bit 0 (relevance reasoning) for its lifetime and sets it again
// on every way out when it was set at construction.
class ZUN_flagGuard {
public:
    explicit ZUN_flagGuard(ZUN_network& network);
    ~ZUN_flagGuard();
    ZUN_flagGuard(const ZUN_flagGuard&) = delete;
    ZUN_flagGuard& operator=(const ZUN_flagGuard&) = delete;

private:
    ZUN_network* network_;
    bool wasSet_;
};
