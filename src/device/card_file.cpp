// The access-card file (.acd):
//
//   <?xml version="1.0" encoding="Unicode"?>
//   <Root>
//     <AccessControl MCard_Add MCard_Del>
//       <Access CardNo UserCode CardOwner />      one per card, in list order
//     </AccessControl>
//   </Root>

#include "common/errors.h"
#include "common/save_file.h"
#include "common/prompts.h"
#include "common/user_file.h"
#include "device/device_data.h"
#include "device/xml_file.h"
#include "l10n/language_str.h"

using namespace DeviceXml;

namespace {

// The two master-card attributes of AccessControl, read and written as one record.
struct TMasterCards {
    QString Add;
    QString Del;
};

// Each row ties an attribute name to a member; ReadAttrs and WriteAttrs walk the rows in this
// order.
const TAttrRow<TMasterCards> AccessControlAttrs[] = {
    TextField<TMasterCards, &TMasterCards::Add>("MCard_Add"),
    TextField<TMasterCards, &TMasterCards::Del>("MCard_Del"),
};

const TAttrRow<TCardItem> AccessAttrs[] = {
    TextField<TCardItem, &TCardItem::FCardNo>("CardNo"),
    TextField<TCardItem, &TCardItem::FUserCode>("UserCode"),
    TextField<TCardItem, &TCardItem::FCardOwner>("CardOwner"),
};

} // namespace

TCardList TDevice_VZR40::LoadCardList(const QString &FileName, QString &ManagerCard_Add,
                                      QString &ManagerCard_Del)
{
    TCardList cards;
    const QString wanted = QStringLiteral("an access card file");
    // This is false only when nothing is there, giving an empty list with the master cards
    // untouched. A folder, pipe or device throws before anything is read.
    if (!RegularFileOrMissing(FileName, wanted))
        return cards;
    pugi::xml_document doc;
    LoadXmlFile(doc, FileName, wanted);

    const pugi::xml_node root = FindElement(doc, "Root");
    // A file without Root or AccessControl throws before anything is handed back.
    if (!root)
        throw EFileError(Txt::APP_InvalidFile);
    const pugi::xml_node control = FindElement(root, "AccessControl");
    if (!control)
        throw EFileError(Txt::APP_InvalidFile);

    TMasterCards masters;
    ReadAttrs<TMasterCards>(control, masters, AccessControlAttrs,
                            {FileName, QStringLiteral("AccessControl"), 0});
    // Every child element is a card, whatever its name.
    int index = 0;
    // Non-element children such as comments and text are skipped. Only elements count toward
    // index, which numbers cards from 1 in the site passed to ReadAttrs.
    for (pugi::xml_node node = control.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        TCardItem &card = cards.emplace_back();
        ReadAttrs<TCardItem>(node, card, AccessAttrs, {FileName, QString::fromUtf8(node.name()), ++index});
    }
    // The master cards are set only after every card was read, so a throw from ReadAttrs leaves
    // them as they were.
    ManagerCard_Add = masters.Add;
    ManagerCard_Del = masters.Del;
    return cards;
}

void TDevice_VZR40::SaveCardList(const TCardList &CardList, const QString &ManagerCard_Add,
                                 const QString &ManagerCard_Del, const QString &FileName)
{
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node control = doc.append_child("Root").append_child("AccessControl");
    WriteAttrs<TMasterCards>(control, {ManagerCard_Add, ManagerCard_Del}, AccessControlAttrs);
    // Cards are written in list order under the name Access, whatever name they were read under.
    for (const TCardItem &card : CardList)
        WriteAttrs<TCardItem>(control.append_child("Access"), card, AccessAttrs);
    SaveFileAtomic(FormatXml(doc), FileName);
}
