#pragma once
/** @file The search engine of QvFinder, all in one include.
 *
 *  What lives where:
 *  - searchstate.h   the state of one search window (SearchState) and the library-wide values.
 *  - isearchwindow.h the window as General drives it (ISearchWindow) and the registrable factory; the
 *                    boundary between engine and window is described there.
 *  - finderdata.h    the two connections with the reconnect guard.
 *  - sqltext.h       GetValid, GetCalcField, TSelect, Transf, FillExact, quoting.
 *  - definition.h    loading a definition (fields, tables, pictures, defaults row, placement).
 *  - listquery.h     the list statement (WHERE, ORDER BY), list columns, row-icon conditions.
 *  - criteria.h      the criterion builders by field type.
 *  - sums.h          column sums.
 *  - userdefaults.h  per-user options, placement, column widths, and the reset.
 *  - classpool.h     the record-class pool.
 *  - lista.h         the list class over a Qt view; it includes the two below.
 *  - itemkeys.h      the rows' item keys ("17#") and their index.
 *  - listaview.h     what the list class needs of its view, and the plain view that keeps it in memory.
 *  - listread.h      the list filled while its read-only statement is read.
 *  - reportquery.h   what the printed list reads: its statement and its columns.
 *  - recordopen.h    opening, creating and re-finding rows through the record class; program files.
 *  - windowregion.h  the click sound of the window's buttons.
 *  The includes below gather all but listread.h and reportquery.h, which their users include. */
#include "classpool.h"
#include "criteria.h"
#include "definition.h"
#include "finderdata.h"
#include "isearchwindow.h"
#include "lista.h"
#include "listquery.h"
#include "recordopen.h"
#include "searchstate.h"
#include "sqltext.h"
#include "sums.h"
#include "userdefaults.h"
#include "windowregion.h"
