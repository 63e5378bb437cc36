// The engine that a test program links in and starts through `murvomain`, as a standalone host does.
#pragma once

#include "host/engine.h"

namespace murvo::test {

/// Stops that engine when the test ends. A process runs one engine at a time, so without this the next
/// test of the same program could not start its own, and would meet the shreds and devices of this one.
class StopsEngine {
public:
    StopsEngine() = default;
    StopsEngine(const StopsEngine&) = delete;
    ~StopsEngine() { stop_engine(); }
};

}  // namespace murvo::test
