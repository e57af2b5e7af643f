#pragma once
/** @file QV_PUBLISHED marks a class another deliverable reaches across a library boundary (the interfaces of
 *  this folder). Plugins and programs build with hidden symbols; a class marked QV_PUBLISHED keeps its
 *  type information and virtual table visible, so every deliverable agrees on one identity for it:
 *      class QV_PUBLISHED IMyGeneral { ... };
 *  Nothing else of a plugin is exported apart from its factory entry. */
#define QV_PUBLISHED __attribute__((visibility("default")))
