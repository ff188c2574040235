// A picture the graph draws on, as on paper: what is drawn stays until it is cleared. Its
// coordinate system is the user's: the value at the left edge, the value at the top edge, the
// width and the signed height (negative when Y grows upwards). The Qt window gives the graph one
// surface per picture box; without one (tests of the maths, a window not built) drawing is a no-op.
#pragma once

#include <string>

namespace visor {

struct PictureCoordinates {
    float left = 0, top = 0, width = 1, height = 1;
    bool operator==(const PictureCoordinates&) const = default;
};

// The room a text takes in a picture's font, in its coordinate units (the height signed like the
// picture's own).
struct TextExtent {
    float width = 0, height = 0;
};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual void SetCoordinates(const PictureCoordinates& c) = 0;
    virtual void Cls() = 0;
    virtual void Line(float x1, float y1, float x2, float y2, int colour) = 0;
    // Text with its top-left corner at (x, y), in the picture's font.
    virtual void Print(float x, float y, const std::string& text, int colour) = 0;
    // Nothing where no font is at hand.
    virtual TextExtent TextSize(const std::string&) const { return {}; }
};

// A picture box as the graph sees it: its coordinate system, kept here so the navigation can read
// it back, and the surface it draws on, if any.
class Picture {
public:
    explicit Picture(PictureCoordinates start) : coordinates_(start) {}
    void attach(DrawingSurface* surface) {
        surface_ = surface;
        if (surface_) surface_->SetCoordinates(coordinates_);
    }
    const PictureCoordinates& coordinates() const { return coordinates_; }
    void SetCoordinates(const PictureCoordinates& c) {
        coordinates_ = c;
        if (surface_) surface_->SetCoordinates(c);
    }
    void Cls() {
        if (surface_) surface_->Cls();
    }
    void Line(float x1, float y1, float x2, float y2, int colour) {
        if (surface_) surface_->Line(x1, y1, x2, y2, colour);
    }
    void Print(float x, float y, const std::string& text, int colour) {
        if (surface_) surface_->Print(x, y, text, colour);
    }
    TextExtent TextSize(const std::string& text) const {
        return surface_ ? surface_->TextSize(text) : TextExtent{};
    }

private:
    PictureCoordinates coordinates_;
    DrawingSurface* surface_ = nullptr;
};

}  // namespace visor
