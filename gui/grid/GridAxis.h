// The geometry of one direction of a grid: how many entries (columns or rows) there are, where each starts and
// ends in pixels, which the user may resize, and the separator line at the end of every entry.
#pragma once

#include <vector>

namespace quor::gui {

// The common interface; positions are integer pixels in content coordinates (0 at the start of entry 0), sizes are
// floats. Totals are computed in 64 bits and clamped to int, so huge counts never overflow.
class GridAxis {
public:
    virtual ~GridAxis() = default;

    virtual bool isUniform() const = 0;
    virtual float defaultSize() const = 0;
    virtual void resetSizes(float size) = 0;
    virtual int totalSize() const = 0;
    virtual float uniformSize() const = 0;
    virtual float size(int index) const = 0;
    virtual int position(int index) const = 0;
    virtual int indexAt(int pos) const = 0;
    virtual int offsetFromEnd(int pos) const = 0;
    virtual int count() const = 0;
    virtual void setCount(int count) = 0;
    virtual void setDefaultSize(float size) = 0;
    virtual bool setSize(int index, float size) = 0;
    virtual bool setFractions(const float* values, int n) = 0;
    virtual bool setSizes(const int* values, int n) = 0;
    virtual bool isResizable(int index) const = 0;
    virtual void setResizable(int index, bool resizable) = 0;
    virtual void setMinimumSize(float size) { m_minimumSize = size; }
    virtual float fraction(int index) const = 0;
    virtual float rawSize(int index) const = 0;
    // Whether pos lies in the separator band at the end of its entry.
    virtual bool inResizeBand(int pos) const;
    // The entry boundary nearest to pos: the end of the entry under pos or the one after it.
    virtual int boundaryAt(int pos) const;
    virtual void setSeparatorWidth(int width) { m_separatorWidth = width < 0 ? 0 : width; }
    virtual void fitToLength(int length) = 0;
    virtual void setFitMinimum(int) {}
    virtual void setFitMaximum(int) {}
    virtual void setAutoFit(bool) {}
    virtual int fitMinimum() const { return -1; }
    virtual int fitMaximum() const { return -1; }

    int separatorWidth() const { return m_separatorWidth; }
    float minimumSize() const { return m_minimumSize; }
    // Pixels from pos to the nearest boundary, never negative.
    int distanceToBoundary(int pos) const;

protected:
    int m_separatorWidth = 0;
    float m_minimumSize = 10.0f;
};

// Every entry has the same size (the rows of an ordinary grid).
class GridAxisFixed : public GridAxis {
public:
    bool isUniform() const override { return true; }
    float defaultSize() const override { return m_size; }
    void resetSizes(float size) override { m_size = size; }
    int totalSize() const override { return position(m_count); }
    float uniformSize() const override { return m_size; }
    float size(int index) const override { return float(position(index + 1) - position(index)); }
    int position(int index) const override;
    int indexAt(int pos) const override;
    int offsetFromEnd(int pos) const override;
    int count() const override { return m_count; }
    void setCount(int count) override { m_count = count < 0 ? 0 : count; }
    void setDefaultSize(float size) override { m_size = size; }
    bool setSize(int index, float size) override;
    bool setFractions(const float*, int) override { return false; }
    bool setSizes(const int* values, int n) override;
    bool isResizable(int) const override { return m_resizable; }
    void setResizable(int, bool resizable) override { m_resizable = resizable; }
    float fraction(int index) const override;
    float rawSize(int index) const override { return fraction(index); }
    void fitToLength(int length) override;
    void setFitMinimum(int value) override { m_fitMinimum = value; }
    void setFitMaximum(int value) override { m_fitMaximum = value; }
    void setAutoFit(bool value) override { m_autoFit = value; }
    int fitMinimum() const override { return m_fitMinimum; }
    int fitMaximum() const override { return m_fitMaximum; }

private:
    int m_count = 0;
    float m_size = 16.0f;
    bool m_resizable = false;
    int m_fitMaximum = 2147483647;
    int m_fitMinimum = 0;
    bool m_autoFit = false;
};

// Every entry has its own size, kept as cumulative end positions; every entry is resizable.
class GridAxisVariableResize : public GridAxis {
public:
    bool isUniform() const override { return false; }
    float defaultSize() const override { return m_defaultSize; }
    void resetSizes(float size) override;
    int totalSize() const override { return position(m_count); }
    float uniformSize() const override { return m_defaultSize; }
    float size(int index) const override;
    int position(int index) const override;
    int indexAt(int pos) const override;
    int offsetFromEnd(int pos) const override;
    int count() const override { return m_count; }
    void setCount(int count) override;
    void setDefaultSize(float size) override { m_defaultSize = size; }
    bool setSize(int index, float size) override;
    bool setFractions(const float* values, int n) override;
    bool setSizes(const int* values, int n) override;
    bool isResizable(int) const override { return true; }
    void setResizable(int, bool) override {}
    float fraction(int index) const override;
    float rawSize(int index) const override;
    bool inResizeBand(int pos) const override;
    void fitToLength(int length) override { m_fractionScale = length; }

    // The first end greater than pos, else the last end, else 0.
    int endAt(int pos) const;
    const std::vector<int>& ends() const { return m_ends; }

protected:
    std::vector<int> m_ends;
    float m_defaultSize = 120.0f;
    int m_count = 0;
    int m_fractionScale = 200;
};

// A variable axis with a resizable flag per entry (the default column axis of a grid).
class GridAxisVariable : public GridAxisVariableResize {
public:
    void setCount(int count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;

private:
    std::vector<bool> m_resizableFlags;
};

// Entries are weights that always share the available length exactly (columns that fill the grid's width).
class GridAxisAutoVariable : public GridAxis {
public:
    bool isUniform() const override { return false; }
    float defaultSize() const override { return m_defaultSize; }
    void resetSizes(float) override {}
    int totalSize() const override;
    float uniformSize() const override { return m_defaultSize; }
    float size(int index) const override { return float(double(fraction(index)) * m_availableLength); }
    int position(int index) const override;
    int indexAt(int pos) const override;
    int offsetFromEnd(int pos) const override;
    int count() const override { return m_count; }
    void setCount(int count) override;
    void setDefaultSize(float size) override { m_defaultSize = size; }
    bool setSize(int index, float size) override;
    bool setFractions(const float* values, int n) override;
    bool setSizes(const int* values, int n) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float fraction(int index) const override;
    float rawSize(int index) const override;
    bool inResizeBand(int pos) const override;
    void fitToLength(int length) override { m_availableLength = length; }

    double availableLength() const { return m_availableLength; }
    double totalWeight() const { return m_totalWeight; }
    const std::vector<double>& weights() const { return m_weights; }
    // Sets the stored available length directly (also fractional values).
    void setAvailableLength(double length) { m_availableLength = length; }

private:
    // The running weight sum at the first entry whose sum exceeds h, and that entry (count when none).
    double sumAt(double h, int* entry) const;

    std::vector<double> m_weights;
    std::vector<bool> m_resizableFlags;
    double m_availableLength = 20.0;
    float m_defaultSize = 20.0f;
    int m_count = 0;
    double m_totalWeight = 0.0;
};

} // namespace quor::gui
