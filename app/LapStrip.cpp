#include "app/LapStrip.h"

#include <algorithm>

#include <wx/sizer.h>

#include "app/project/AppProject.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/SegmentStrip.h"

LapStrip::LapStrip(wxWindow* parent) : quor::gui::wx::Panel(parent)
{
    m_strip = new zel::SegmentStrip(this, kStripFlags);
    m_strip->rangeSelected.connect(this, &LapStrip::onRangeChosen);
    m_strip->lapActivated.connect(this, &LapStrip::onLapClicked);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_strip, 0, wxEXPAND);
    SetSizerAndFit(box);
    Layout();
}

LapStrip::~LapStrip()
{
    if (m_context)
        m_context->removeEventHandler(this);
    // The strip leaves the project before this panel's children are destroyed.
    m_strip->setLogContext(nullptr);
}

void LapStrip::setProject(AppProject* project)
{
    if (m_context)
        m_context->removeEventHandler(this);
    m_project = project;
    m_context = project;
    m_strip->setLogContext(m_context);
    if (m_context)
        m_context->addEventHandler(this);
    refreshRange();
}

void LapStrip::refreshRange()
{
    zel::RangeVariant range = zel::TimeRange{0, 0};
    if (m_context) {
        if (m_context->plotMode() == zel::kPlotDistance) {
            const zel::DistanceRange distance = m_context->mainDistanceRange();
            range = zel::DistanceRange{std::min(distance.start, distance.end), std::max(distance.start, distance.end)};
        } else {
            range = zel::TimeRange{0, m_context->mainLogTimeRange().end};
        }
    }
    m_strip->setRanges(range, range);
}

void LapStrip::onLapClicked(int lap)
{
    if (!m_context)
        return;
    m_context->layers().setMainLayer(m_context->mainLogFile(), lap < 0 ? -1 : lap);
}

void LapStrip::onRangeChosen(zel::RangeVariant& range)
{
    if (m_context)
        m_context->setViewRange(range);
}

void LapStrip::handle(const zel::events::LayersChanged& /*event*/)
{
    refreshRange();
}

void LapStrip::handle(const zel::events::LogLoaded& /*event*/)
{
    refreshRange();
}

void LapStrip::handle(const zel::events::PlotModeChanged& /*event*/)
{
    refreshRange();
}

void LapStrip::handle(const zel::events::ContextDestroyed& /*event*/)
{
    m_project = nullptr;
    m_context = nullptr;
    refreshRange();
}
