// Unit analyzers: unit generators that also compute a result, their blob, on demand.
#pragma once

#include <optional>

#include "vm/murvo_ugen.h"

namespace murvo {

/// An analyzer's view of its `UAnaBlob`. It holds the blob and the arrays itself, so nothing that a script
/// assigns to their members can take them away.
class Murvo_UAnaBlobProxy {
public:
    Murvo_UAnaBlobProxy(Ref<Murvo_Object> blob, double& when, Ref<Murvo_Array8> fvals,
                        Ref<Murvo_Array16> cvals)
        : blob_(std::move(blob)), when_(when), fvals_(std::move(fvals)), cvals_(std::move(cvals)) {}

    Murvo_Object& blob() const { return *blob_; }
    double& when() const { return when_; }
    Murvo_Array8& fvals() const { return *fvals_; }
    Murvo_Array16& cvals() const { return *cvals_; }

private:
    Ref<Murvo_Object> blob_;
    double& when_;
    Ref<Murvo_Array8> fvals_;
    Ref<Murvo_Array16> cvals_;
};

class Murvo_UAna : public Murvo_UGen {
public:
    Murvo_UAna() { m_is_uana = true; }

    /// Brings the blob up to `now`, after those of all the analyzers that feed this one.
    bool system_tock(double now);

    Murvo_UAnaBlobProxy& blobProxy() { return *m_blob; }
    size_t numIncomingUAnae() const { return m_src_uana_list.size(); }
    /// Null beyond the last analysis source.
    Murvo_UAna* getIncomingUAna(size_t index) const;
    Murvo_UAnaBlobProxy* getIncomingBlob(size_t index) const;
    bool is_up_connected_from(const Murvo_UAna& src) const {
        return std::ranges::count(m_src_uana_list, &src);
    }

    dl_tock_fn tock = nullptr;
    double m_uana_time = -1.0;
    std::optional<Murvo_UAnaBlobProxy> m_blob;  ///< set by the constructor of `UAna`

private:
    void analyze(double now);

    // The walk over the sources keeps its place in the analyzers, so a long chain needs no deep stack.
    Murvo_UAna* m_waiting = nullptr;
    size_t m_next_source = 0;
};

}  // namespace murvo
