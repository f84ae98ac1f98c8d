#include "units/colour/Gradient.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/dc.h>
#include <wx/image.h>

#include "core/archive/Archive.h"

namespace quor::gui::wx {

namespace {

using Entry = Gradient::Data::Entry;

double clampPosition(double position)
{
    // A position that is not a number has no place in the sorted index: it goes to the start.
    if (!(position >= 0.0))
        return 0.0;
    return position > 1.0 ? 1.0 : position;
}

bool realAttribute(Archive& archive, const wchar_t* name, double& value)
{
    const ArchiveAttributeScope attribute(archive, name);
    if (!attribute.isOpen())
        return false;
    archive.transfer(value);
    return true;
}

unsigned char blendByte(unsigned char from, unsigned char to, double fraction)
{
    const double value = std::trunc(from + (static_cast<double>(to) - from) * fraction);
    return static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
}

} // namespace

// ---- Data ----

double Gradient::Stop::curveFor(double bias)
{
    return bias == 0.0 ? -std::numeric_limits<double>::infinity() : 1.0 - 1.0 / bias;
}

Gradient::Data::Data(const Data& other) : RCObjectShareable(other), invalidColour(other.invalidColour)
{
    index.reserve(other.index.size());
    for (const Entry& entry : other.index)
        append(*entry.stop, entry.position);
}

void Gradient::Data::append(const Stop& stop, double position)
{
    store.push_back(stop);
    index.push_back(Entry{&store.back(), position});
}

void Gradient::Data::sortIndex()
{
    std::stable_sort(index.begin(), index.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });
}

// ---- handle ----

Gradient::Gradient() : m_data(new Data)
{
    m_data->append(Stop(), 0.0);
    m_data->append(Stop(), 1.0);
}

Gradient::Gradient(const Stop& first, const Stop& last) : m_data(new Data)
{
    m_data->append(first, 0.0);
    m_data->append(last, 1.0);
    normalise();
}

Gradient::Gradient(const Gradient& other)
    : m_data(other.m_data->isShareable() ? other.m_data : RCPtr<Data>(new Data(*other.m_data)))
{
}

Gradient& Gradient::operator=(const Gradient& other)
{
    if (this != &other)
        m_data = other.m_data->isShareable() ? other.m_data : RCPtr<Data>(new Data(*other.m_data));
    return *this;
}

Gradient::~Gradient() = default;

void Gradient::detach()
{
    if (m_data->refCount() >= 2)
        m_data = RCPtr<Data>(new Data(*m_data));
}

void Gradient::checkIndex(int index) const
{
    if (index < 0 || index >= stopCount())
        throw InternalException(String(L"Gradient stop index %0 out of range").arg(index).str());
}

void Gradient::setStops(const std::vector<Stop>& stops)
{
    RCPtr<Data> data(new Data);
    if (stops.empty()) {
        data->append(Stop(), 0.0);
        data->append(Stop(), 1.0);
    } else {
        const size_t n = stops.size();
        data->append(stops.front(), 0.0);
        for (size_t i = 1; i + 1 < n; ++i)
            data->append(stops[i], static_cast<double>(i) / static_cast<double>(n - 1));
        data->append(stops.back(), 1.0);
    }
    m_data = data;
}

int Gradient::addStop(const Stop& stop, double position)
{
    detach();
    m_data->append(stop, clampPosition(position));
    const Stop* added = &m_data->store.back();
    m_data->sortIndex();
    return indexOfStop(added);
}

int Gradient::setStopPosition(int index, double position)
{
    checkIndex(index);
    detach();
    Entry& entry = m_data->index[static_cast<size_t>(index)];
    entry.position = clampPosition(position);
    const Stop* moved = entry.stop;
    m_data->sortIndex();
    return indexOfStop(moved);
}

void Gradient::removeStop(int index)
{
    if (index <= 0 || index >= stopCount() - 1)
        return;
    detach();
    m_data->index.erase(m_data->index.begin() + index);
}

const Gradient::Stop& Gradient::stopAt(int index) const
{
    checkIndex(index);
    return *m_data->index[static_cast<size_t>(index)].stop;
}

double Gradient::stopPosition(int index) const
{
    checkIndex(index);
    return m_data->index[static_cast<size_t>(index)].position;
}

int Gradient::indexOfStop(const Stop* stop) const
{
    const auto& index = m_data->index;
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i].stop == stop)
            return static_cast<int>(i);
    return -1;
}

SmartColour& Gradient::stopColour(int index)
{
    checkIndex(index);
    makeUnshareable();
    return m_data->index[static_cast<size_t>(index)].stop->colour;
}

void Gradient::makeUnshareable()
{
    detach();
    m_data->markUnshareable();
}

void Gradient::setInvalidColour(const SmartColour& colour)
{
    detach();
    m_data->invalidColour.assign(colour);
}

void Gradient::normalise()
{
    detach();
    auto& index = m_data->index;
    if (index.empty())
        m_data->append(Stop(), 0.0);
    if (index.size() < 2)
        m_data->append(Stop(), 1.0);
    index.front().position = 0.0;
    index.back().position = 1.0;
    for (Entry& entry : index)
        entry.position = clampPosition(entry.position);
}

void Gradient::colourAt(double x, Rgba8& value) const
{
    if (std::isnan(x)) {
        value = m_data->invalidColour.value();
        return;
    }
    const auto& index = m_data->index;
    if (index.empty()) {
        value = opaqueBlack;
        return;
    }
    const auto right =
        std::lower_bound(index.begin(), index.end(), x, [](const Entry& e, double at) { return e.position < at; });
    if (right == index.begin()) {
        value = index.front().stop->colour.value();
        return;
    }
    if (right == index.end()) {
        value = index.back().stop->colour.value();
        return;
    }
    const Entry& left = *(right - 1);
    const double p0 = left.position;
    const double p1 = right->position;
    const double a = p1 > p0 ? (x - p0) / (p1 - p0) : 0.0;
    // Bend the fraction with the left stop's curve; biases outside (0, 1] can make it undefined or leave 0..1,
    // so the result is kept a fraction (a straight blend where it is undefined).
    const double k = left.stop->curve;
    double bent = a / ((a - 1.0) * k + a);
    if (std::isnan(bent))
        bent = a;
    bent = std::clamp(bent, 0.0, 1.0);
    const Rgba8& c0 = left.stop->colour.value();
    const Rgba8& c1 = right->stop->colour.value();
    value = Rgba8(blendByte(c0.red, c1.red, bent), blendByte(c0.green, c1.green, bent),
                  blendByte(c0.blue, c1.blue, bent), blendByte(c0.alpha, c1.alpha, bent));
}

bool Gradient::operator==(const Gradient& other) const
{
    if (m_data == other.m_data)
        return true;
    const auto& a = m_data->index;
    const auto& b = other.m_data->index;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].position != b[i].position || !(a[i].stop->colour == b[i].stop->colour) ||
            a[i].stop->bias != b[i].stop->bias)
            return false;
    }
    return true;
}

bool Gradient::serialize(Archive& archive)
{
    if (archive.isSaving()) {
        // Writing leaves the data as it is (shared or not).
        Data& data = *m_data;
        archive.serializeElement(L"invalid", data.invalidColour);
        for (const Entry& entry : data.index) {
            ArchiveElementScope node(archive);
            if (!node.begin(L"node"))
                continue;
            double position = entry.position;
            realAttribute(archive, L"x", position);
            String colourText;
            entry.stop->colour.path(colourText);
            archive.attribute(L"colour", colourText);
            double bias = entry.stop->bias;
            realAttribute(archive, L"t", bias);
        }
        return true;
    }

    // Reading builds fresh data, so other handles keep theirs.
    RCPtr<Data> data(new Data);
    // The invalid colour stays what it was unless the archive holds one.
    data->invalidColour.assign(m_data->invalidColour);
    data->invalidColour.copyDefault(m_data->invalidColour);
    if (archive.hasAttribute(L"value"))
        data->invalidColour.serialize(archive);
    archive.serializeElement(L"invalid", data->invalidColour);

    bool allNamed = true;
    double position = 0.0;
    ArchiveChildScope nodes(archive, L"node");
    while (nodes.next()) {
        String colourText;
        double bias = 0.0;
        realAttribute(archive, L"x", position);
        archive.attribute(L"colour", colourText);
        realAttribute(archive, L"t", bias);
        Stop stop;
        if (!SmartColour::fromString(colourText, stop.colour))
            allNamed = false;
        stop.bias = bias;
        stop.curve = Stop::curveFor(bias);
        data->append(stop, position);
    }
    data->sortIndex();
    m_data = data;
    normalise();
    return allNamed;
}

// ---- painting ----

void drawGradient(wxDC& dc, const wxRect& rect, const Gradient& gradient, int direction)
{
    if (direction < 0 || direction > 3)
        return;
    const bool columns = direction == 1 || direction == 3;
    const int extent = columns ? rect.width : rect.height;
    if (extent < 1)
        return;
    // Each line is a one-pixel filled strip: the toolkit's antialiased drawing would smear a one-pixel line over
    // two columns, while a filled rectangle on whole pixels covers exactly its own. One brush and one colour
    // object carry every line's colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    wxColour colour;
    wxBrush brush(colour, wxBRUSHSTYLE_SOLID);
    Rgba8 value = opaqueBlack;
    for (int line = 0; line < extent; ++line) {
        // Directions 0 and 3 run against the drawing order: their last line holds position 0.
        const int i = direction == 1 || direction == 2 ? line : extent - 1 - line;
        gradient.colourAt(static_cast<double>(i) / extent, value);
        colour.Set(value.red, value.green, value.blue, value.alpha);
        brush.SetColour(colour);
        dc.SetBrush(brush);
        if (columns)
            dc.DrawRectangle(rect.x + line, rect.y, 1, rect.height);
        else
            dc.DrawRectangle(rect.x, rect.y + line, rect.width, 1);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void drawGradientBox(wxDC& dc, const wxRect& rect, const Gradient& gradient, const wxColour& border)
{
    drawGradient(dc, wxRect(rect).Deflate(1), gradient, 1);
    dc.SetPen(wxPen(border, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void fillGradientImage(const Gradient& gradient, wxImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    unsigned char* pixels = image.GetData();
    if (width <= 0 || height <= 0 || !pixels)
        return;
    Rgba8 value = opaqueBlack;
    for (int x = 0; x < width; ++x) {
        gradient.colourAt(static_cast<double>(x) / width, value);
        for (int y = 0; y < height; ++y) {
            unsigned char* pixel = pixels + (static_cast<size_t>(y) * width + x) * 3;
            pixel[0] = value.red;
            pixel[1] = value.green;
            pixel[2] = value.blue;
        }
    }
}

} // namespace quor::gui::wx
