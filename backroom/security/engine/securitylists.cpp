// The console's three security lists: users, groups and policies.
#include "listfillers.h"
#include "securitystore.h"

namespace qv::security {

// Describes the lists as data and hands each to ListFillers under its name; no query is run here.
// In every shape the id field and the fields named by the columns must be among those its query
// returns, so a change to a SELECT has to keep them.
void RegisterSecurityLists()
{
    using qv::console::CellKind;
    using qv::console::ListFillers;
    using qv::console::ListShape;
    ListShape users;
    users.name = QStringLiteral("Fill_Users");
    // The left join keeps users without a contact in the list, with nome_union null.
    users.sql = QStringLiteral("SELECT tbUsers.*, tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos "
                               "ON tbUsers.contacto_id = tbContactos.contacto_id ORDER BY descrit");
    users.idField = QStringLiteral("user_id");
    users.columns = {{QStringLiteral("Login"), 2000, QStringLiteral("descrit"), CellKind::Text},
                     {QStringLiteral("Nome"), 5500, QStringLiteral("nome_union"), CellKind::Raw}};
    ListFillers::RegisterShape(users);
    ListShape groups;
    groups.name = QStringLiteral("Fill_Grupos");
    groups.sql = QStringLiteral("SELECT tbGroups.* FROM tbGroups ORDER BY descrit");
    // The id Groups::Update and Groups::Delete work on, as user_id is for Accounts.
    groups.idField = QStringLiteral("group_id");
    groups.columns = {{QStringLiteral("Nome"), 2500, QStringLiteral("descrit"), CellKind::Text},
                      {QStringLiteral("Descrição"), 6500, QStringLiteral("descrit2"), CellKind::Raw}};
    ListFillers::RegisterShape(groups);
    ListShape policies;
    policies.name = QStringLiteral("Fill_Politicas");
    policies.sql = QStringLiteral("SELECT tbSecurityPolicies.* FROM tbSecurityPolicies ORDER BY descrit");
    // The key by which Policies::Save finds the policy to update.
    policies.idField = QStringLiteral("permission_id");
    policies.columns = {{QStringLiteral("Nome"), 6000, QStringLiteral("descrit"), CellKind::Text},
                        {QStringLiteral("Descrição"), 3000, QStringLiteral("descrit2"), CellKind::Raw}};
    ListFillers::RegisterShape(policies);
}

} // namespace qv::security
