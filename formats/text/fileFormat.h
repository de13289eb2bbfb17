// ZUN_fileFormat: the base of every network file format (a format speaker).
// A speaker is made for one network, asked once to read or write a file and
// then destroyed. The network drives it only through the virtual operations
// below; every derived speaker keeps their order. Statuses are 0 on success
// and negative on failure, with the speaker's own messages already logged to
// the network's log.
#pragma once

class ZUN_network;

class ZUN_fileFormat {
public:
    // The speaker reads into or writes from network, which it does not own.
    explicit ZUN_fileFormat(ZUN_network& network) : network_(&network) {}
    ZUN_fileFormat(const ZUN_fileFormat&) = delete;
    ZUN_fileFormat& operator=(const ZUN_fileFormat&) = delete;

    // ---- Virtual operations, in slot order. ----
    virtual ~ZUN_fileFormat();
    virtual int ReadFile(const char* fileName) = 0;
    virtual int WriteFile(const char* fileName) = 0;
    // True lets the network accept duplicate node ids while this speaker reads.
    virtual bool AllowsDuplicateIds() const;
    // True lets the network skip the cycle test of new arcs while this speaker reads.
    virtual bool SkipsCycleCheck() const;
    // An opaque extension handler for the format; ignored unless a speaker uses one.
    virtual void SetExtension(void* handler);

    ZUN_network& Network() const { return *network_; }

private:
    ZUN_network* network_;
};
