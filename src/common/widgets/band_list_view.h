#pragma once

#include <QListView>

// A list whose rows scroll a band past their end, so what floats over the list's foot (an
// add button, a bar of actions) never hides the last row: scrolled to its end, the last
// row stands above the band.
class BandListView : public QListView {
    Q_OBJECT
public:
    explicit BandListView(int band, QWidget *parent = nullptr) : QListView(parent), m_band(band) {}
    int band() const { return m_band; }

protected:
    void updateGeometries() override;

private:
    int m_band;
};
