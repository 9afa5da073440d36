#include "constants/global_task.h"

Navigator *GlobalTask::navigator_ = nullptr;
QPointer<QObject> GlobalTask::context_;

Navigator *GlobalTask::navigator() { return navigator_; }
void GlobalTask::setNavigator(Navigator *navigator) { navigator_ = navigator; }

QObject *GlobalTask::context() { return context_.data(); }
void GlobalTask::setContext(QObject *context) { context_ = context; }
