/*
 * Keeps the message templates as UTF-16 constants, which DbMessage fills and DatabaseError throws.
 * The meaning of %1 to %4 is set by each text alone and nothing checks it at compile time, so a
 * changed order must be matched at the calls.
 */
#pragma once
// Messages of the dataset family and the helpers that raise them. The texts are Czech and
// name the field or table concerned; placeholders are %1, %2, ... (QString::arg).

#include "platform/core/Exceptions.h"

#include <QtCore/QString>

namespace dbmsg {
inline constexpr const char16_t *FieldNotFound = u"Údaj '%1' nebyl nalezen.";
// No space stands before %1 here, nor in the other texts where it touches the word. A table name
// must bring its own leading space (" ZAK"), and with no argument the sentence still reads
// correctly.
inline constexpr const char16_t *DataSetClosed = u"Tuto operaci nelze provést nad zavřenou tabulkou%1.";
inline constexpr const char16_t *DataSetOpen = u"Tuto operaci nelze provést nad otevřenou tabulkou%1.";
inline constexpr const char16_t *DataSetEmpty = u"Tuto operaci nelze provést nad prázdnou tabulkou%1.";
inline constexpr const char16_t *NotEditing = u"Tabulka%1 není v režimu úprav ani vkládání.";
inline constexpr const char16_t *DataSetReadOnly = u"Tabulku%1 nelze měnit, je otevřena jen pro čtení.";
inline constexpr const char16_t *FieldReadOnly = u"Údaj '%1' nelze měnit.";
inline constexpr const char16_t *FieldRequired = u"Údaj '%1' musí mít hodnotu.";
inline constexpr const char16_t *FieldAccess = u"S údajem '%1' nelze pracovat jako s typem %2.";
// In the four Invalid... value texts from here the rejected input is %1 and the field %2; in the
// field texts above, the field is %1.
inline constexpr const char16_t *InvalidInteger = u"'%1' není platné celé číslo pro údaj '%2'.";
inline constexpr const char16_t *InvalidFloat = u"'%1' není platné číslo pro údaj '%2'.";
inline constexpr const char16_t *InvalidDate = u"'%1' není platné datum nebo čas pro údaj '%2'.";
inline constexpr const char16_t *InvalidBool = u"'%1' není platná logická hodnota pro údaj '%2'.";
inline constexpr const char16_t *ValueTooLong = u"Text je pro údaj '%1' příliš dlouhý (nejvýše %2 znaků).";
inline constexpr const char16_t *ValueRejected = u"Hodnotu nelze uložit do údaje '%1': %2";
// Uses all four placeholders DbMessage knows. With "40000", "Pocet", "-32768" and "32767" it reads
// "Hodnota 40000 je mimo rozsah údaje 'Pocet' (-32768 až 32767)."
inline constexpr const char16_t *OutOfRange = u"Hodnota %1 je mimo rozsah údaje '%2' (%3 až %4).";
inline constexpr const char16_t *FloatOutOfRange =
    u"Číslo %1 je mimo rozsah údaje '%2', údaj pojme nejvýše %3 číslic před desetinnou čárkou.";
inline constexpr const char16_t *NotIndexField =
    u"Údaj '%1' není údajem indexu a v tomto režimu ho nelze měnit.";
inline constexpr const char16_t *FieldTypeMismatch =
    u"Údaj '%1' má v tabulce jiný typ (očekáván %2, v tabulce %3).";
inline constexpr const char16_t *NoFieldDataSet = u"Údaj '%1' nepatří k žádné tabulce.";
inline constexpr const char16_t *RecordNotFound = u"Záznam nebyl nalezen (mohl být mezitím smazán).";
// The text tells the user that the field now shows the stored value, so it fits only once the
// field has been refreshed.
inline constexpr const char16_t *ChangedMeanwhile =
    u"Záznam mezitím změnil jiný uživatel: údaj '%1' teď ukazuje uloženou hodnotu. Zapište svou změnu znovu.";
inline constexpr const char16_t *IndexNotFound = u"Index '%1' tabulky %2 neexistuje.";
// The table is %1 here, but %2 in IndexNotFound above.
inline constexpr const char16_t *NoIndexForFields = u"Tabulka %1 nemá index na údajích '%2'.";
inline constexpr const char16_t *NotKeyed =
    u"Tabulka %1 nemá primární klíč; podle klíče v ní hledat ani vymezit rozsah nelze.";
inline constexpr const char16_t *NoTableName = u"Není zadán název tabulky.";
inline constexpr const char16_t *TableInUse =
    u"Tabulka %1 je právě otevřena; operace vyžaduje, aby byla zavřená.";
// Another user merely has the table open, which rules out exclusive use; in TableLockedExclusive
// the other user holds it exclusively.
inline constexpr const char16_t *TableExclusive =
    u"Tabulka %1 je otevřena jiným uživatelem; nelze ji otevřít výhradně.";
inline constexpr const char16_t *TableLockedExclusive = u"Tabulka %1 je otevřena výhradně jiným uživatelem.";
inline constexpr const char16_t *CircularLink = u"Tabulka%1 nemůže být nadřízenou tabulkou sama sobě.";
inline constexpr const char16_t *MasterFieldCount =
    u"Index tabulky %1 má méně údajů, než kolik je údajů vazby na nadřízenou tabulku.";
inline constexpr const char16_t *KeyValueCount = u"Počet hodnot (%1) neodpovídá počtu údajů '%2'.";
inline constexpr const char16_t *NotBrowsing =
    u"Tabulka%1 je v režimu úprav; nejdřív záznam uložte nebo zrušte.";
inline constexpr const char16_t *InvalidFilter = u"Chybná podmínka filtru \"%1\": %2";
// With fields A, B, C in the table, an index on A, B meets this rule, while B, A or A, C does not.
inline constexpr const char16_t *BadPrimaryIndex =
    u"Primární index musí tvořit první údaje tabulky v jejich pořadí.";
inline constexpr const char16_t *NoFieldDefs = u"Tabulka %1 nemá žádné údaje.";
inline constexpr const char16_t *LookupNotSupported = u"Vyhledávací údaj '%1' nelze přímo měnit.";
inline constexpr const char16_t *LookupValueMissing = u"Hodnota \"%1\" není v seznamu údaje '%2'.";
} // namespace dbmsg

// The message text with its arguments.
QString DbMessage(const char16_t *text, const QString &a1 = QString(), const QString &a2 = QString(),
                  const QString &a3 = QString(), const QString &a4 = QString());

// Takes a finished text, so names or user input holding a "%1" are shown unchanged.
[[noreturn]] void DatabaseError(const QString &message);
[[noreturn]] void DatabaseError(const char16_t *text, const QString &a1 = QString(),
                                const QString &a2 = QString(), const QString &a3 = QString(),
                                const QString &a4 = QString());
// Knows no placeholders; a template has to go through DbMessage first. The code travels in the
// exception beside the text.
[[noreturn]] void EngineError(int code, const QString &message);
