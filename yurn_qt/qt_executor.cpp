#include "qt_executor.h"
