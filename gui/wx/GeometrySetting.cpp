#include "gui/wx/GeometrySetting.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/props/SettingsProperty.h"
#include "core/text/TextHelpers.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/GeometryHost.h"

#include <array>
#include <cmath>

#include <wx/window.h>

namespace quor::gui::wx {

namespace {

// X11 cannot size a window beyond this; larger stored sizes are damaged values.
constexpr int kLargestSide = 32767;
// DPI percents outside this range are damaged values (the DPI helpers cover 100 to 400 percent).
constexpr int kLargestDpiPercent = 2000;

enum Field { X, Y, Width, Height, Display, Iconised, Maximised, ParentDisplay, DpiPercent, FieldCount };

struct Geometry {
    std::array<int, FieldCount> values{0, 0, -1, -1, 0, 0, 0, -1, 0};
    bool damaged = false;
};

Geometry parseGeometry(const String& text)
{
    Geometry geometry;
    const std::vector<String> fields = split(text, L',', true);
    for (size_t i = 0; i < fields.size() && i < FieldCount; ++i) {
        // An empty field is a damaged text: the field keeps its default.
        if (fields[i].empty()) {
            geometry.damaged = true;
            continue;
        }
        bool ok = true;
        const int value = fields[i].toInt(&ok);
        geometry.values[i] = ok ? value : 0;
        geometry.damaged = geometry.damaged || !ok;
    }
    int& width = geometry.values[Width];
    int& height = geometry.values[Height];
    if (width > kLargestSide || height > kLargestSide) {
        width = std::min(width, kLargestSide);
        height = std::min(height, kLargestSide);
        geometry.damaged = true;
    }
    int& dpi = geometry.values[DpiPercent];
    if (dpi < 0 || dpi > kLargestDpiPercent) {
        dpi = 0;
        geometry.damaged = true;
    }
    return geometry;
}

} // namespace

String SaveGeometry(const wxWindow* window)
{
    if (!window)
        return String();
    const IGeometryHost& host = geometryHost();
    const bool topLevel = window->IsTopLevel();
    const bool iconised = topLevel && host.isIconised(*window);
    const bool maximised = topLevel && host.isMaximised(*window);
    const int display = host.displayOf(*window);
    const wxWindow* parent = window->GetParent();
    const int parentDisplay = parent ? host.displayOf(*parent) : -1;
    wxRect rect = host.rect(*window);
    if ((iconised || maximised) && !host.normalRect(*window, rect))
        rect = wxRect(0, 0, -1, -1);
    const int dpi = host.dpiPercent(*window);
    return String(L"%0,%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(rect.x)
        .arg(rect.y)
        .arg(rect.width)
        .arg(rect.height)
        .arg(display)
        .arg(iconised ? 1 : 0)
        .arg(maximised ? 1 : 0)
        .arg(parentDisplay)
        .arg(dpi)
        .str();
}

bool RestoreGeometry(wxWindow* window, const String& text)
{
    if (text.empty())
        return false;
    if (!window)
        return true;
    const Geometry geometry = parseGeometry(text);
    if (geometry.damaged) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Warning, "Window geometry \"", text,
                        "\" holds unreadable or out-of-range values; they are replaced by defaults.");
    }
    const auto& v = geometry.values;
    IGeometryHost& host = geometryHost();

    // The target display: the parent's display when the parent has moved since the text was saved, else the
    // saved one when it still exists, else the window's own.
    const wxWindow* parent = window->GetParent();
    bool parentMoved = false;
    wxRect parentRect;
    int target = -1;
    if (v[ParentDisplay] >= 0 && v[ParentDisplay] == v[Display] && parent) {
        parentRect = host.rect(*parent);
        const int parentNow = host.displayOf(*parent);
        if (parentNow != v[Display]) {
            parentMoved = true;
            target = parentNow;
        }
    }
    if (!parentMoved)
        target = v[Display] >= 0 && v[Display] < host.displayCount() ? v[Display] : host.displayOf(*window);

    FreezeScope freeze(window);
    if (!window->IsTopLevel() || v[Width] < 0 || v[Height] < 0)
        return true;

    wxRect rect(v[X], v[Y], v[Width], v[Height]);
    bool centred = false;
    if (parentMoved) {
        const wxRect now = host.rect(*window);
        rect.SetPosition(now.GetPosition());
        centred = (parentRect.width - now.width) / 2 + parentRect.x == now.x &&
                  (parentRect.height - now.height) / 2 + parentRect.y == now.y;
    }

    const wxRect area = host.clientArea(target);
    host.setRect(*window, wxRect(area.GetTopLeft(), host.rect(*window).GetSize()));
    const int dpiNow = host.dpiPercent(*window);
    if (v[DpiPercent] != 0 && v[DpiPercent] != dpiNow && dpiNow > 0) {
        const double factor = double(dpiNow) / double(v[DpiPercent]);
        rect.width = static_cast<int>(std::min(std::trunc(rect.width * factor), double(kLargestSide)));
        rect.height = static_cast<int>(std::min(std::trunc(rect.height * factor), double(kLargestSide)));
    }
    if (centred) {
        rect.x = (parentRect.width - rect.width) / 2 + parentRect.x;
        rect.y = (parentRect.height - rect.height) / 2 + parentRect.y;
    }
    if (!area.Contains(rect))
        rect.SetPosition(area.GetTopLeft());
    host.setRect(*window, rect);
    if (v[Maximised] != 0)
        host.maximise(*window);
    return true;
}

std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key, wxWindow* window)
{
    trackNormalRect(window);
    return std::make_shared<SettingsPropertyLambda>(
        key, [window] { return Variant(SaveGeometry(window)); },
        [window](const Variant& value) { RestoreGeometry(window, value.toString()); });
}

void serializeGeometry(wxWindow* window, Archive& archive)
{
    String text;
    if (!archive.isLoading())
        text = SaveGeometry(window);
    archive.serializeValue(text);
    if (archive.isLoading() && !text.empty())
        RestoreGeometry(window, text);
}

} // namespace quor::gui::wx
