#pragma once

// What the program asks of the screen: the primary screen's height (bar start sizes and
// snapping choose by it) and the work area (window placement keeps inside it). One seam,
// so that tests can play a screen of any size; production asks Qt's primary screen.
// Call from the user-interface thread.
#include <QRect>

class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual int PrimaryScreenHeight() const = 0;
    virtual int PrimaryScreenWidth() const = 0;
    // The primary screen without task bars and panels.
    virtual QRect WorkArea() const = 0;

    // The metrics in use: those set last, else the Qt ones.
    static const ScreenMetrics& Current();
    // Not owned; nullptr goes back to the Qt ones.
    static void SetCurrent(const ScreenMetrics* metrics);
};

// The primary screen of QGuiApplication; all zero (an empty work area) while there is
// no application or no screen.
class QtScreenMetrics final : public ScreenMetrics {
public:
    int PrimaryScreenHeight() const override;
    int PrimaryScreenWidth() const override;
    QRect WorkArea() const override;
};

// A screen of given size, for tests. The work area defaults to the whole screen.
class FixedScreenMetrics final : public ScreenMetrics {
public:
    explicit FixedScreenMetrics(int width = 1920, int height = 1080)
        : m_width(width), m_height(height), m_workArea(0, 0, width, height)
    {
    }
    FixedScreenMetrics(int width, int height, const QRect& workArea)
        : m_width(width), m_height(height), m_workArea(workArea)
    {
    }

    int PrimaryScreenHeight() const override { return m_height; }
    int PrimaryScreenWidth() const override { return m_width; }
    QRect WorkArea() const override { return m_workArea; }

    void SetScreenSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetWorkArea(const QRect& workArea) { m_workArea = workArea; }

private:
    int m_width;
    int m_height;
    QRect m_workArea;
};

// Installs metrics for one scope and puts back the ones before.
class ScopedScreenMetrics {
public:
    explicit ScopedScreenMetrics(const ScreenMetrics& metrics);
    ~ScopedScreenMetrics();
    ScopedScreenMetrics(const ScopedScreenMetrics&) = delete;
    ScopedScreenMetrics& operator=(const ScopedScreenMetrics&) = delete;

private:
    const ScreenMetrics* m_previous;
};
