// The balls and vectors of the whistle's small world.
#pragma once

#include <cmath>

namespace murvo::zil {

// Moves balls through space in straight steps and measures where points lie relative to them.
// Vector3D is a plain value whose arithmetic returns new vectors, and Sphere uses it for its
// position and velocity. A caller may change the velocity between ticks, and the next tick carries
// the ball on with it.
class Vector3D {
public:
    Vector3D() = default;
    Vector3D(double x, double y, double z) : x_(x), y_(y), z_(z) {}

    double getX() const { return x_; }
    double getY() const { return y_; }
    double getZ() const { return z_; }
    void setX(double x) { x_ = x; }
    void setY(double y) { y_ = y; }
    void setZ(double z) { z_ = z; }
    void setXYZ(double x, double y, double z) { *this = {x, y, z}; }
    double getLength() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_); }

    Vector3D operator+(const Vector3D& v) const { return {x_ + v.x_, y_ + v.y_, z_ + v.z_}; }
    Vector3D operator-(const Vector3D& v) const { return {x_ - v.x_, y_ - v.y_, z_ - v.z_}; }
    Vector3D operator*(double factor) const { return {x_ * factor, y_ * factor, z_ * factor}; }
    // Compares the coordinates exactly, with no tolerance for rounding.
    bool operator==(const Vector3D&) const = default;

private:
    double x_ = 0, y_ = 0, z_ = 0;
};

// A ball that starts at the origin, at rest, with mass 1. isInside returns a distance, not a yes
// or no: a point 1.5 from the centre of a ball of radius 2 gives -0.5, which has to be compared
// with 0, since as a bare condition it counts as true.
class Sphere {
public:
    explicit Sphere(double radius) : radius_(radius) {}

    void setPosition(double x, double y, double z) { position_.setXYZ(x, y, z); }
    void setVelocity(double x, double y, double z) { velocity_.setXYZ(x, y, z); }
    void addVelocity(double x, double y, double z) { velocity_ = velocity_ + Vector3D(x, y, z); }
    void setRadius(double radius) { radius_ = radius; }
    void setMass(double mass) { mass_ = mass; }

    const Vector3D& getPosition() const { return position_; }
    double getRadius() const { return radius_; }
    double getMass() const { return mass_; }
    /// Copies the velocity and returns the speed.
    double getVelocity(Vector3D& out) const { return (out = velocity_).getLength(); }

    Vector3D getRelativePosition(const Vector3D& point) const { return point - position_; }
    /// The distance of a point from the surface, negative inside.
    double isInside(const Vector3D& point) const { return getRelativePosition(point).getLength() - radius_; }

    // A velocity of 2 and a step of 0.5 move the ball by 1; neither radius nor mass plays a part.
    void tick(double timeStep) { position_ = position_ + velocity_ * timeStep; }

private:
    Vector3D position_, velocity_;
    double radius_;
    double mass_ = 1.0;
};

}  // namespace murvo::zil
