#pragma once

class QWidget;

// The group field of an editor: the category selector of one kind (menu items or raw
// wares). Choosing a group sets that kind's selected group in the ware state, which the
// editor stores with the record.
QWidget *makeGroupField(bool isRaw, QWidget *parent = nullptr);
