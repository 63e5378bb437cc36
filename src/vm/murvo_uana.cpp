/*
 * Brings an analyzer's blob up to date by a depth-first walk over its sources, in which
 * `m_waiting` chains the analyzers still to finish and `analyze()` runs on each once its source
 * list is used up.
 */
#include "vm/murvo_uana.h"

namespace murvo {

bool Murvo_UAna::system_tock(double now) {
    Murvo_UAna* current = nullptr;
    const auto enter_if_due = [&](Murvo_UAna& analyzer) {
        // The time is stamped on entry, so a cycle ends here and a source shared by two analyzers
        // is computed once per `now`.
        if (analyzer.m_uana_time >= now) return;
        analyzer.m_uana_time = now;
        analyzer.m_next_source = 0;
        analyzer.m_waiting = std::exchange(current, &analyzer);
    };

    enter_if_due(*this);
    while (current) {
        if (current->m_next_source < current->m_src_list.size()) {
            Murvo_UGen* source = current->m_src_list[current->m_next_source++];
            if (source->m_is_uana) enter_if_due(static_cast<Murvo_UAna&>(*source));
        } else {
            current->analyze(now);
            current = current->m_waiting;
        }
    }
    return m_valid;
}

void Murvo_UAna::analyze(double now) {
    if (m_op <= UGEN_OP_STOP) return;
    if (tock) m_valid = tock(this, &blobProxy());
    blobProxy().when() = now;
}

Murvo_UAna* Murvo_UAna::getIncomingUAna(size_t index) const {
    return index < m_src_uana_list.size() ? static_cast<Murvo_UAna*>(m_src_uana_list[index]) : nullptr;
}

Murvo_UAnaBlobProxy* Murvo_UAna::getIncomingBlob(size_t index) const {
    Murvo_UAna* source = getIncomingUAna(index);
    return source ? &source->blobProxy() : nullptr;
}

}  // namespace murvo
