/*
 * Interprets the opener's click setting and holds the values that all windows share.
 * openRecordMode and pickMode both read the setting through flagOf, and both are false for a value
 * that is no flag, such as 5. FinderLibrary is created on the first call of instance.
 */
#include "searchstate.h"
#include "qvvariant.h"

namespace qv::finder {

namespace {
/** The flag a variant holds: true (-1), false (0), or neither. */
int flagOf(const QVariant& v, bool* isFlag)
{
    *isFlag = true;
    // Bool is handled first because toLongLong would turn true into 1, not -1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok && (n == -1 || n == 0))
        return int(n);
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return -1;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
    }
    *isFlag = false;
    return 1;
}
} // namespace

bool SearchState::openRecordMode() const
{
    if (qv::IsEmptyOrNull(OnClick_Action))
        return false;
    bool isFlag = false;
    return flagOf(OnClick_Action, &isFlag) == -1 && isFlag;
}

bool SearchState::pickMode() const
{
    if (qv::IsEmptyOrNull(OnClick_Action))
        return true;
    bool isFlag = false;
    return flagOf(OnClick_Action, &isFlag) == 0 && isFlag;
}

FinderLibrary& FinderLibrary::instance()
{
    static FinderLibrary lib;
    return lib;
}

QObject* FinderLibrary::ParentForm()
{
    // The QPointer becomes null when the form is destroyed, so the next call makes a new one.
    if (!m_parentForm && m_parentFormMaker)
        m_parentForm = m_parentFormMaker();
    return m_parentForm;
}

QString FinderLibrary::userDescrit() const
{
    return CurrentUser.trimmed();
}

} // namespace qv::finder
