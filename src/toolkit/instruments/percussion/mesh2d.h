// A membrane or a plate: a grid of junctions, each one sample from its four neighbours. Two edges reflect
// through lossy filters, the other two without loss, and the sound is taken where those two meet.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"

namespace murvo::zil {

class Mesh2D final : public Instrmnt {
public:
    enum Controller { kInputPosition = 1, kWidth = 2, kHeight = 4, kDecay = 11, kAfterTouch = 128 };

    explicit Mesh2D(short nx = kFewestNodes, short ny = kFewestNodes) {
        setNX(nx);
        setNY(ny);
        filtersX_.fill(OnePole(0.05));
        filtersY_.fill(OnePole(0.05));
        setDecay(0.99);
    }

    double tick() override {
        lastOutput_ = odd_ ? tick1() : tick0();
        odd_ = !odd_;
        return lastOutput_;
    }

    double tick(double input) {
        excite(input);
        return tick();
    }

    /// Any amount strikes, however large or small. One that is not finite is dropped: it would leave every
    /// wave not a number for good.
    void noteOn(double /*frequency*/, double amplitude) override {
        if (std::isfinite(amplitude)) excite(amplitude);
    }

    // Nodes that leave the mesh keep their waves for when it grows again. The input point stays where it is.
    void setNX(short nodes) { nx_ = checkedNodes("setNX", nodes); }
    void setNY(short nodes) { ny_ = checkedNodes("setNY", nodes); }
    int getNX() const { return nx_; }
    int getNY() const { return ny_; }

    /// As fractions of the present size.
    void setInputPosition(double xFactor, double yFactor) {
        xFactor = within_unit(xFactor, "Mesh2D::setInputPosition xFactor value is less than 0.0!",
                              "Mesh2D::setInputPosition xFactor value is greater than 1.0!");
        yFactor = within_unit(yFactor, "Mesh2D::setInputPosition yFactor value is less than 0.0!",
                              "Mesh2D::setInputPosition yFactor value is greater than 1.0!");
        inputX_ = saturate((nx_ - 1) * xFactor);
        inputY_ = saturate((ny_ - 1) * yFactor);
    }
    double getXFactor() const { return inputX_ / (nx_ - 1.0); }

    /// The gain of the lossy edges.
    void setDecay(double decay) {
        decay = within_unit(decay, "Mesh2D::setDecay decayFactor value is less than 0.0!",
                            "Mesh2D::setDecay decayFactor value is greater than 1.0!");
        for (OnePole& filter : filtersY_) filter.setGain(decay);
        for (OnePole& filter : filtersX_) filter.setGain(decay);
    }

    /// Of the travelling waves, without what the edge filters hold.
    double energy() const {
        double sum = 0.0;
        for (int x = 0; x < nx_; ++x) {
            for (int y = 0; y < ny_; ++y) {
                const Node& node = grids_[odd_][x][y];
                for (double wave : {node.xPlus, node.xMinus, node.yPlus, node.yMinus}) sum += wave * wave;
            }
        }
        return sum;
    }

    void clearMesh() { grids_ = {}; }

    void clear() {
        clearMesh();
        for (int y = 0; y < ny_; ++y) filtersY_[y].clear();
        for (int x = 0; x < nx_; ++x) filtersX_[x].clear();
        odd_ = false;
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Mesh2D", value);
        const short nodes = saturate<short>(norm * (kMostNodes - kFewestNodes) + kFewestNodes);
        switch (number) {
        case kInputPosition: return setInputPosition(norm, norm);
        case kWidth: return setNX(nodes);
        case kHeight: return setNY(nodes);
        case kDecay: return setDecay(0.9 + 0.1 * norm);
        case kAfterTouch: return;
        default: return warnUndefinedControl("Mesh2D", number);
        }
    }

private:
    static constexpr int kFewestNodes = 2;
    static constexpr int kMostNodes = 12;

    /// The waves that travel in the four directions.
    struct Node {
        double xPlus, xMinus, yPlus, yMinus;
    };
    using Grid = std::array<std::array<Node, kMostNodes>, kMostNodes>;

    static int checkedNodes(const char* setter, int nodes) {
        if (nodes < kFewestNodes) warn("Mesh2D::%s(%d): Minimum length is %d!", setter, nodes, kFewestNodes);
        if (nodes > kMostNodes) warn("Mesh2D::%s(%d): Maximum length is %d!", setter, nodes, kMostNodes);
        return std::clamp(nodes, kFewestNodes, kMostNodes);
    }

    void excite(double amount) {
        Node& node = grids_[odd_][inputX_][inputY_];
        node.xPlus += amount;
        node.yPlus += amount;
    }

    double tick0() { return propagate(grids_[0], grids_[1]); }
    double tick1() { return propagate(grids_[1], grids_[0]); }

    double propagate(const Grid& now, Grid& next) {
        const int right = nx_ - 1, top = ny_ - 1;
        for (int x = 0; x < right; ++x) {
            for (int y = 0; y < top; ++y) {
                const double fromLeft = now[x][y].xPlus, fromRight = now[x + 1][y].xMinus;
                const double fromBelow = now[x][y].yPlus, fromAbove = now[x][y + 1].yMinus;
                const double junction = flush_tiny((fromLeft + fromRight + fromBelow + fromAbove) * 0.5);
                next[x + 1][y].xPlus = junction - fromRight;
                next[x][y + 1].yPlus = junction - fromAbove;
                next[x][y].xMinus = junction - fromLeft;
                next[x][y].yMinus = junction - fromBelow;
            }
        }
        for (int y = 0; y < top; ++y) {
            next[0][y].xPlus = flush_tiny(filtersY_[y].tick(now[0][y].xMinus));
            next[right][y].xMinus = now[right][y].xPlus;
        }
        for (int x = 0; x < right; ++x) {
            next[x][0].yPlus = flush_tiny(filtersX_[x].tick(now[x][0].yMinus));
            next[x][top].yMinus = now[x][top].yPlus;
        }
        return now[right][top - 1].xPlus + now[right - 1][top].yPlus;
    }

    std::array<Grid, 2> grids_{};  ///< each sample reads one and writes the other
    std::array<OnePole, kMostNodes> filtersX_, filtersY_;
    int nx_, ny_;
    int inputX_ = 0, inputY_ = 0;
    bool odd_ = false;  ///< which grid the next sample reads
};

}  // namespace murvo::zil
