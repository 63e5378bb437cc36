// Unit analyzers: unit generators that also compute a result, their blob, on demand.
#pragma once

#include <optional>

#include "vm/murvo_ugen.h"

namespace murvo {

/// Where a `UAnaBlob` keeps its members, in bytes into its data.
struct Murvo_UAnaBlobLayout {
    uint32_t when, fvals, cvals;
};

/// An analyzer's view of its `UAnaBlob`. It reads the arrays from the blob's members each time, so an array
/// that a script stores there is the one that the analysis fills. A member that holds no array gives null:
/// there is nothing to read, and the analysis keeps no values there.
class Murvo_UAnaBlobProxy {
public:
    Murvo_UAnaBlobProxy(Ref<Murvo_Object> blob, const Murvo_UAnaBlobLayout& layout)
        : blob_(std::move(blob)), layout_(layout) {}

    Murvo_Object& blob() const { return *blob_; }
    double& when() const { return blob_->member(layout_.when).real; }
    Murvo_Array8* fvals() const { return load<Murvo_Array8*>(&blob_->member(layout_.fvals)); }
    Murvo_Array16* cvals() const { return load<Murvo_Array16*>(&blob_->member(layout_.cvals)); }

private:
    Ref<Murvo_Object> blob_;
    Murvo_UAnaBlobLayout layout_;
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
