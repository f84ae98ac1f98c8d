#include "views/layers/Ranges.h"

#include <stdexcept>

#include "logdata/source/LogFile.h"
#include "views/layers/LogFileModel.h"

namespace zel {

void RangeCorrelated::add(const RangeVariant* range)
{
    if (!range)
        throw std::domain_error("RangeCorrelated::add unhandled type");
    if (const auto* t = std::get_if<TimeRange>(range)) {
        valid |= kTimeValid;
        time = *t;
    } else if (const auto* d = std::get_if<DistanceRange>(range)) {
        valid |= kDistanceValid;
        distance = *d;
    }
}

RangeVariant Ranges::Range::get(PlotMode mode) const
{
    if (mode == kPlotTime)
        return std::holds_alternative<TimeRange>(value) ? value : RangeVariant(correlated.time);
    if (mode == kPlotDistance)
        return std::holds_alternative<DistanceRange>(value) ? value : RangeVariant(correlated.distance);
    throw std::domain_error("Ranges::Range::get: unhandled plot mode");
}

// The stored ranges and their conversions. Conversions complete on the converting log's thread; their results
// reach onConversionDone on the GUI thread while this object lives.
class RangesImpl : public quor::GuardedObject {
public:
    RangesImpl(Ranges* owner, LogFileModel* model) : owner(owner), model(model)
    {
        selections.push_back(std::make_unique<Ranges::Range>());
    }

    ~RangesImpl() override
    {
        cancel(view);
        for (auto& selection : selections)
            cancel(*selection);
    }

    static void cancel(Ranges::Range& range)
    {
        if (range.conversion) {
            range.conversion->abandon();
            range.conversion.reset();
        }
    }

    size_t layerCount() const { return model ? model->layers().layerCount() : 0; }

    Ranges::Range& selection(size_t index)
    {
        while (selections.size() <= index) {
            auto range = std::make_unique<Ranges::Range>();
            range->layerIndex = selections.size();
            selections.push_back(std::move(range));
        }
        return *selections[index];
    }

    void start(Ranges::Range& range, const RangeVariant& value)
    {
        range.value = value;
        if (!model)
            return;
        Layer* layer = model->layers().layerAt(static_cast<size_t>(range.layerIndex));
        LogFile* log = layer ? layer->logFile() : nullptr;
        if (!log)
            return;
        cancel(range);
        LogDataRange input;
        if (const auto* t = std::get_if<TimeRange>(&value))
            input = LogTimeRange{t->start, t->end};
        else if (const auto* d = std::get_if<DistanceRange>(&value))
            input = LogDistanceRange{d->start, d->end};
        const quor::GuardedPtr<RangesImpl> self(this);
        Ranges::Range* target = &range;
        range.conversion = log->requestRange(input, layer->lapRange().start, [self, target](LogDataFuture* future) {
            if (RangesImpl* impl = self.get())
                impl->onConversionDone(*target, future);
        });
    }

    static void addResult(RangeCorrelated& correlated, const LogDataRange& result)
    {
        if (const auto* t = std::get_if<LogTimeRange>(&result)) {
            const RangeVariant value = TimeRange{t->start, t->end};
            correlated.add(&value);
        } else if (const auto* d = std::get_if<LogDistanceRange>(&result)) {
            const RangeVariant value = DistanceRange{d->start, d->end};
            correlated.add(&value);
        }
    }

    void onConversionDone(Ranges::Range& range, LogDataFuture* future)
    {
        if (range.conversion.get() != future)
            return;
        LogDataRange first;
        LogDataRange second;
        future->result(first, second);
        range.conversion.reset();

        RangeCorrelated converted;
        addResult(converted, first);
        addResult(converted, second);
        const RangeCorrelated& old = range.correlated;
        const bool changed = converted.time.start != old.time.start || converted.time.end != old.time.end ||
                             converted.distance.start != old.distance.start ||
                             converted.distance.end != old.distance.end;
        range.correlated = converted;

        if (&range == &view) {
            if (changed)
                handlers.deliver(events::ViewCorrelated{&range.correlated});
            return;
        }
        if (&range == selections.front().get() && changed)
            handlers.deliver(events::SelectionCorrelated{&range.correlated});
        // Once the selection of every layer has its converted form, the layers' selections are complete.
        const size_t layers = std::min(layerCount(), selections.size());
        for (size_t i = 0; i < layers; ++i) {
            if (selections[i]->conversion)
                return;
        }
        handlers.deliver(events::LayerSelectionCorrelatedAll{});
    }

    void setViewRange(const RangeVariant& value)
    {
        const bool unchanged = view.value == value;
        start(view, value);
        if (unchanged)
            return;
        if (const auto* t = std::get_if<TimeRange>(&value))
            handlers.deliver(events::ViewTime{t});
        else if (const auto* d = std::get_if<DistanceRange>(&value))
            handlers.deliver(events::ViewDistance{d});
    }

    void setSelection(const RangeVariant& value)
    {
        const bool unchanged = selections.front()->value == value;
        const size_t layers = layerCount();
        for (size_t i = 0; i < layers; ++i)
            start(selection(i), value);
        if (unchanged)
            return;
        if (const auto* t = std::get_if<TimeRange>(&value))
            handlers.deliver(events::SelectionTime{t});
        else if (const auto* d = std::get_if<DistanceRange>(&value))
            handlers.deliver(events::SelectionDistance{d});
    }

    void setSelectionCorrelated(const RangeCorrelated& range)
    {
        const uint32_t both = kTimeValid | kDistanceValid;
        if ((range.valid & both) == both) {
            Ranges::Range& first = *selections.front();
            cancel(first);
            first.value = range.time;
            first.correlated = range;
            const size_t layers = layerCount();
            for (size_t i = 1; i < layers; ++i)
                start(selection(i), RangeVariant(range.time));
            const RangeCorrelated copy = range;
            handlers.deliver(events::SelectionTime{&copy.time});
            handlers.deliver(events::SelectionDistance{&copy.distance});
            handlers.deliver(events::SelectionCorrelated{&copy});
        } else if (range.valid & kTimeValid) {
            setSelection(range.time);
        } else if (range.valid & kDistanceValid) {
            setSelection(range.distance);
        }
    }

    Ranges* owner;
    LogFileModel* model;
    quor::EventHandlerList handlers;
    Ranges::Range view;
    std::vector<std::unique_ptr<Ranges::Range>> selections;
};

Ranges::Ranges(LogFileModel* model) : m_impl(std::make_unique<RangesImpl>(this, model))
{
}

Ranges::~Ranges() = default;

RangeVariant Ranges::viewRange(PlotMode mode) const
{
    return m_impl->view.get(mode);
}

RangeVariant Ranges::selectionRange(PlotMode mode) const
{
    return m_impl->selections.front()->get(mode);
}

TimeRange Ranges::viewTime() const
{
    return m_impl->view.correlated.time;
}

DistanceRange Ranges::viewDistance() const
{
    return m_impl->view.correlated.distance;
}

const RangeCorrelated& Ranges::viewCorrelated() const
{
    return m_impl->view.correlated;
}

DistanceRange Ranges::selectionDistance() const
{
    return m_impl->selections.front()->correlated.distance;
}

TimeRange Ranges::selectionTime(size_t index) const
{
    return index < m_impl->selections.size() ? m_impl->selections[index]->correlated.time : TimeRange{};
}

const RangeCorrelated* Ranges::selectionCorrelated(size_t index) const
{
    return index < m_impl->selections.size() ? &m_impl->selections[index]->correlated : nullptr;
}

size_t Ranges::selectionCount() const
{
    return m_impl->selections.size();
}

bool Ranges::isConverting() const
{
    if (m_impl->view.conversion)
        return true;
    for (const auto& selection : m_impl->selections) {
        if (selection->conversion)
            return true;
    }
    return false;
}

void Ranges::setViewRange(const RangeVariant& range)
{
    m_impl->setViewRange(range);
}

void Ranges::setSelection(const RangeVariant& range)
{
    m_impl->setSelection(range);
}

void Ranges::setSelectionCorrelated(const RangeCorrelated& range)
{
    m_impl->setSelectionCorrelated(range);
}

void Ranges::setSelectionPoint(uint32_t valid, int64_t time, double distance)
{
    RangeCorrelated range;
    range.valid = valid & (kTimeValid | kDistanceValid);
    range.time = {time, time};
    range.distance = {distance, distance};
    m_impl->setSelectionCorrelated(range);
}

void Ranges::restartSelections()
{
    const RangeVariant value = m_impl->selections.front()->value;
    m_impl->setSelection(value);
}

void Ranges::addEventHandler(quor::GuardedObject* handler)
{
    m_impl->handlers.add(handler);
}

void Ranges::removeEventHandler(quor::GuardedObject* handler)
{
    m_impl->handlers.remove(handler);
}

} // namespace zel
