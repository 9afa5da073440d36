/*
 * Has glibc trim its heap, keeping only minimal space on top.
 */
#include "services/freed_pages.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void FreedPages::giveBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
