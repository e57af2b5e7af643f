/*
 * Holds one window factory and the list of live windows made through it; creation adds to that
 * list and destruction removes from it.
 */
#include "isearchwindow.h"
#include <QList>

namespace qv::finder {

namespace {
// Built on first call, so a registration from another file's static initializer finds it ready.
SearchWindowFactory& factory()
{
    static SearchWindowFactory f;
    return f;
}
QList<ISearchWindow*>& tracked()
{
    static QList<ISearchWindow*> list;
    return list;
}
} // namespace

void RegisterSearchWindowFactory(SearchWindowFactory f)
{
    factory() = std::move(f);
}

bool HasSearchWindowFactory()
{
    return bool(factory());
}

ISearchWindow* CreateSearchWindow()
{
    if (!factory())
        return nullptr;
    ISearchWindow* w = factory()();
    if (w)
        tracked().append(w);
    return w;
}

void DestroySearchWindow(ISearchWindow* w)
{
    if (!w)
        return;
    tracked().removeAll(w);
    delete w;
}

QList<ISearchWindow*> SearchWindows()
{
    return tracked();
}

} // namespace qv::finder
