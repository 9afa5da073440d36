#pragma once

#include <QList>
#include <QString>

// The eight sections of the home screen, in their order. Each section's route name is
// also its permission id.
struct HomeSection {
    int index;
    QString title;
    QString picture; // from "assets/images/" for large cards, "assets/icons/" for small ones
    QString route;
};

namespace HomeSections {

const QList<HomeSection> &all();
const HomeSection &at(int index);
int indexOfRoute(const QString &route);

// Large cards, in the order they are laid out, and the small cards of the bottom row.
QList<int> largeCards();
QList<int> smallCards();

} // namespace HomeSections
