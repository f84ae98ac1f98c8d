#pragma once

#include <deque>
#include <vector>

#include "core/objects/RCPtr.h"
#include "units/colour/RCObjectShareable.h"
#include "units/colour/SmartColour.h"

class wxDC;
class wxImage;
class wxRect;

namespace quor {
class Archive;
}

namespace quor::gui::wx {

// A colour scale: stops of smart colours at positions from 0 to 1, each bending the blend towards the next stop
// by its bias, and an invalid colour for positions that are not numbers. The stop data is shared between copies
// and copied when a copy is about to change it.
class Gradient {
public:
    // One stop: its colour and the bias that bends the blend towards the next stop (0.5 blends straight).
    struct Stop {
        Stop() = default;
        explicit Stop(const SmartColour& stopColour, double stopBias = 0.5)
            : colour(stopColour), bias(stopBias), curve(curveFor(stopBias))
        {
        }
        // 1 - 1 / bias (minus infinity for a bias of 0).
        static double curveFor(double bias);

        SmartColour colour;
        double bias = 0.5;
        // Always 1 - 1 / bias.
        double curve = -1.0;
    };

    // The shared stop data.
    class Data : public RCObjectShareable {
    public:
        struct Entry {
            Stop* stop;
            double position;
        };

        Data() = default;
        // Copies of the indexed stops at the same positions, and of the invalid colour.
        Data(const Data& other);
        Data& operator=(const Data&) = delete;

        // Stores a copy of stop and indexes it at position (not sorted).
        void append(const Stop& stop, double position);
        void sortIndex();

        std::vector<Entry> index;
        // Owns the stops; entries point into it (a deque keeps their addresses).
        std::deque<Stop> store;
        SmartColour invalidColour;
    };

    // Two default stops (opaque black following the invalid source) at 0 and 1.
    Gradient();
    // Copies of first and last at 0 and 1.
    Gradient(const Stop& first, const Stop& last);
    // Shares the other's data, or copies it when it is not shareable.
    Gradient(const Gradient& other);
    Gradient& operator=(const Gradient& other);
    ~Gradient();

    // Replaces the stops: spaced evenly from 0 to 1 (one stop colours both ends); an empty list gives the default.
    void setStops(const std::vector<Stop>& stops);
    // Adds a copy of stop at position (clamped to 0..1) after any stop at the same position; its index.
    int addStop(const Stop& stop, double position);
    // Moves the stop to position (clamped to 0..1); its new index.
    int setStopPosition(int index, double position);
    // Removes a stop between the first and the last (those two stay).
    void removeStop(int index);

    int stopCount() const { return static_cast<int>(m_data->index.size()); }
    const Stop& stopAt(int index) const;
    double stopPosition(int index) const;
    // -1 when the stop is not indexed.
    int indexOfStop(const Stop* stop) const;
    // The stop's colour for changing in place; the data is no longer shared with later copies.
    SmartColour& stopColour(int index);
    void makeUnshareable();

    void setInvalidColour(const SmartColour& colour);
    const SmartColour& invalidColour() const { return m_data->invalidColour; }

    // At least two stops, the first at 0, the last at 1, every position within 0..1.
    void normalise();
    // The colour at position x (the invalid colour's value when x is not a number).
    void colourAt(double x, Rgba8& value) const;
    Rgba8 colourAt(double x) const
    {
        Rgba8 value = opaqueBlack;
        colourAt(x, value);
        return value;
    }

    // Same data, or equal positions, stop colours and biases (the invalid colour is not compared).
    bool operator==(const Gradient& other) const;

    // Writing: element "invalid", then one element "node" (attributes "x", "colour", "t") per stop. Reading: the
    // same (and an older attribute "value" for the invalid colour); false when a stop colour named nothing.
    bool serialize(Archive& archive);

    const Data* data() const { return m_data.get(); }

private:
    // Makes the data private to this handle before a change.
    void detach();
    void checkIndex(int index) const;

    RCPtr<Data> m_data;
};

// Paints the gradient into rect: direction 0 bottom to top, 1 left to right, 2 top to bottom, 3 right to left
// (position 0 first); other directions paint nothing.
void drawGradient(wxDC& dc, const wxRect& rect, const Gradient& gradient, int direction);
// The gradient left to right inside rect shrunk by one pixel, then a one-pixel outline of border around rect.
void drawGradientBox(wxDC& dc, const wxRect& rect, const Gradient& gradient, const wxColour& border);
// Every column x of image takes the colour at x / width (red, green and blue; alpha is not written).
void fillGradientImage(const Gradient& gradient, wxImage& image);

} // namespace quor::gui::wx
