/*
 * Lists one search through the engine and lets a test pick from it without a user. The key is set
 * first, then PRegistryEntry_FillOptions turns it into the search's id, key field and table, and
 * Listar builds the statement from these, runs it on FinderData's shared connection and fills the
 * Lista over the tree view. What a caller reads afterwards lies in the public state s: the last
 * statement and table, and after pickRow the picked key and record set.
 */
#pragma once
// A small search window over the engine, for driving the public class in tests: it lists through the
// engine's statement assembly and Lista, and picks like the real window does.
#include "classpool.h"
#include "finderdata.h"
#include "isearchwindow.h"
#include "listatreeview.h"
#include "listquery.h"
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

class TestSearchWindow : public QWidget, public qv::finder::ISearchWindow {
public:
    TestSearchWindow()
    {
        setObjectName("frmPesquisar");
        auto* l = new QVBoxLayout(this);
        // The view is a child widget, deleted by the base class after the members, so it outlives
        // the list bound to it.
        view = new QTreeView(this);
        view->setObjectName("ListView1");
        l->addWidget(view);
        SetList(list, view);
        list.SetConnection(&qv::finder::FinderData::instance().SqlServer());
    }
    qv::finder::SearchState& state() override { return s; }
    QWidget* widget() override { return this; }
    qv::finder::ClassPool& classPool() override { return pool; }
    void SetPRegistryEntry(const QString& key) override
    {
        if (key != s.prpRegEntry)
            s.prpRegEntry = key;
    }
    // The class name goes to the state and to the pool alike; the pool empties itself when the
    // name changes.
    void SetPVerClass(const QString& c) override
    {
        s.prpVerClass = c;
        pool.SetVerClass(c);
    }
    void SetPHideMenus(const QVariant& v) override { s.prpHideMenus = v; }
    void EnsureLoaded() override { ++loads; }
    void FillOptionCombos(bool) override {}
    void PRegistryEntry_FillOptions(bool) override
    {
        auto rs = qv::finder::FinderData::instance().SqlServer().OpenRecordset(
            "SELECT * FROM tbPesquisas WHERE chave = ?", {s.prpRegEntry});
        // An unknown key leaves the id, the key field and the table of the previous search in
        // place.
        if (rs && !rs->EOF_()) {
            s.Pesquisa_ID = rs->Value("pesquisa_id").toInt();
            s.PrimaryKeyField = rs->Value("primary_key").toString();
            table = rs->Value("tabela").toString();
        }
    }
    void Listar(bool refresh, const QString& orderBy) override
    {
        auto& c = qv::finder::FinderData::instance().SqlServer();
        qv::finder::ListRequest r{s.Pesquisa_ID, table, "ana", s.strWhere, s.PForcedWhere, orderBy};
        const auto st = qv::finder::AssembleListStatement(c, r);
        if (st.failed())
            return;
        auto rs = c.OpenRecordset(st.sql);
        if (!rs)
            return;
        // Set only once the record set is open, so after a failed listing both still describe the
        // rows on show.
        s.LastSQL = st.sql;
        s.LastTable = st.tableName;
        list.Key_Field = s.PrimaryKeyField;
        list.ClearHeaders();
        for (const auto& col : qv::finder::ReadListColumns(c, s.Pesquisa_ID, "ana", {}))
            list.EditHeader(col.position, col.field, col.caption, col.width, col.align, col.format);
        list.Fill(rs, refresh);
        ++listings;
    }
    void OpcoesPesquisa(bool v) override { s.OptionsVisible = v; }
    bool OptionsMenuChecked() const override { return true; }
    void ExpandirListagem(bool e) override { s.ListExpanded = e; }
    void mnExpandirListagem_Click() override { s.ListExpanded = !s.ListExpanded; }
    QString TableText() const override { return table; }
    void SetTableText(const QString& t) override { table = t; }
    void SetTableLocked(bool l) override { tableLocked = l; }
    void EnableClearRefresh(bool) override {}
    int ListRowCount() const override { return list.model()->rowCount(); }
    void ShowWindow(QWidget* owner) override
    {
        if (owner && parentWidget() != owner)
            setParent(owner, Qt::Window);
        // setParent hides a widget, so show has to come after it.
        show();
    }
    void RestoreIfMinimized() override {}
    void Unload() override
    {
        hide();
        if (s.Working) { // the unload's Sair
            s.ListFocused = false;
            s.Working = false;
        }
    }
    void ShutDownAll() override
    {
        pool.ReleaseAll();
        Unload();
    }
    /** The pick handlers: the selected row's key, the list's record set, then close. */
    void pickRow(int row)
    {
        const QString key = list.model()->key(row);
        list.SelectKey(key);
        if (s.pickMode() && list.model()->rowCount() > 0) {
            // The picked values are stored before Unload clears Working, so they are in place once
            // that flag drops. Outside pick mode, or with no rows, both stay untouched.
            s.PickedKey = list.ConvertKey(list.SelectedKey());
            s.PickedRecordset = list.Recordset();
        }
        Unload();
    }

    qv::finder::SearchState s;
    qv::finder::ClassPool pool;
    qv::finder::Lista list;
    QTreeView* view = nullptr;
    QString table;
    bool tableLocked = false;
    int loads = 0;
    // Counts only listings that reached Fill, whereas loads counts every EnsureLoaded call.
    int listings = 0;
};
