#pragma once
/** @file Export macro of the QvRtf library (built with hidden symbols). */
#include <QtCore/qglobal.h>

#if defined(QV_RTF_LIBRARY)
#define QV_RTF_EXPORT Q_DECL_EXPORT
#else
#define QV_RTF_EXPORT Q_DECL_IMPORT
#endif
