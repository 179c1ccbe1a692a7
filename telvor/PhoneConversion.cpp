/*
 * Turns the text of a telephone field into the new numbering, number by number. ConvertField calls
 * ConvertPhoneField, which cuts the text at commas, brings a number to a standard form, finds its
 * area code with FindOldPrefix and its table row by the subscriber mask, and puts the new number
 * back into the text around it. The answer travels as one string, codes before the first "$" and
 * text after it, and ConvertField splits it again. Nothing is kept between calls; within one field
 * an area code can pass from one number to the next.
 */
#include "telvor/PhoneConversion.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// Stands for the number inside the text around it while the new number is made.
constexpr QChar kNumberPlaceholder(0xE000);

// The signs count as part of a number: NormaliseNumber needs "+" to see "+420" and "-" to find the
// extension.
bool IsNumberChar(QChar c) {
    return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

// "(0466) 123 456-12" gives "0466123456-12": brackets and blanks go, signs stay.
QString NumberChars(QStringView text) {
    QString out;
    for (QChar c : text)
        if (IsNumberChar(c))
            out += c;
    return out;
}

// Zeros alone leave an empty text.
void RemoveLeadingZeros(QString &number) {
    qsizetype n = 0;
    while (n < number.size() && number.at(n) == u'0')
        ++n;
    number.remove(0, n);
}

// The number brought to the form the table knows: the area code with its leading "0", no
// international prefix, no hyphens; an extension ("-12" in the last four places) kept after a
// hyphen.
QString NormaliseNumber(QString number) {
    QString extension;
    bool hasExtension = false;
    const qsizetype dash = number.lastIndexOf(u'-');
    // At most three characters may follow the hyphen of an extension. In "0466123456-12" (13
    // characters, hyphen at 10, limit 9) it starts one; in "0466-123456" (11 characters, hyphen at
    // 4, limit 7) it is a mere separator and goes below.
    if (dash >= 0 && dash >= number.size() - 4) {
        hasExtension = true;
        extension = number.mid(dash + 1);
        number.truncate(dash);
    }
    const QString withHyphens = number;
    number.remove(u'-');
    // The prefixes hold no hyphen, so they fill the same first characters in `number`, from which
    // the hyphens are already gone.
    if (withHyphens.startsWith(u"+420") || withHyphens.startsWith(u"0420"))
        number.remove(0, 4);
    else if (withHyphens.startsWith(u"00420"))
        number.remove(0, 5);
    RemoveLeadingZeros(number);
    // Decided before "420" is cut: more than eight characters mean a number with its area code,
    // which gets its "0" back below. "+420466123456" comes to "466123456" and then "0466123456"; a
    // local "123456" stays as it is.
    const bool national = number.size() > 8;
    if (national && number.startsWith(u"420")) {
        number.remove(0, 3);
        RemoveLeadingZeros(number);
    }
    if (national)
        number.prepend(u'0');
    if (hasExtension && !extension.isEmpty())
        number += u'-' + extension;
    return number;
}

// The table's row for an area code and a subscriber number: the first of the code whose mask
// matches.
const TKordanRow *FindSubscriberRow(const TKordanTable &table, const QString &areaCode,
                                    const QString &subscriber) {
    for (const TKordanRow &row : table)
        if (row.UTO.compare(areaCode, Qt::CaseInsensitive) == 0 &&
            SubscriberMaskMatches(subscriber, row.OldCis))
            return &row;
    return nullptr;
}

// The new number in groups of three; digits past the ninth stay with the last group.
QString GroupNumber(const QString &number) {
    return (number.mid(0, 3) + u' ' + number.mid(3, 3) + u' ' + number.mid(6)).trimmed();
}

// Puts a blank after the placeholder unless one follows, and before it unless it begins the
// text or a blank precedes it.
void SpaceAroundPlaceholder(QString &pattern) {
    const qsizetype at = pattern.indexOf(kNumberPlaceholder);
    if (at < 0)
        return;
    // The blank after goes in first: it does not move the placeholder, so `at` still holds for the
    // blank before.
    if (at + 1 >= pattern.size() || pattern.at(at + 1) != u' ')
        pattern.insert(at + 1, u' ');
    if (at > 0 && pattern.at(at - 1) != u' ')
        pattern.insert(at, u' ');
}

// A bracket without its pair goes.
void DropUnpairedBrackets(QString &text) {
    const bool open = text.contains(u'(');
    const bool close = text.contains(u')');
    if (open && !close)
        text.remove(u'(');
    else if (close && !open)
        text.remove(u')');
}

// Walks text and mask together, one mask element for one character; "*" hands the rest to a
// recursive call. Both must be used up at the end: "1234" does not match "123", and an empty mask
// matches an empty text alone.
bool MaskMatchesFrom(QStringView text, QStringView mask) {
    while (!mask.isEmpty()) {
        const QChar m = mask.front();
        if (m == u'*') {
            mask = mask.mid(1);
            // Tries the run at growing lengths, from none to the whole rest. The bound includes
            // the full size so that a closing "*" can match: "12345" against "1*" succeeds with
            // four characters skipped.
            for (qsizetype skip = 0; skip <= text.size(); ++skip)
                if (MaskMatchesFrom(text.mid(skip), mask))
                    return true;
            return false;
        }
        if (text.isEmpty())
            return false;
        const QChar c = text.front().toCaseFolded();
        if (m == u'[') {
            const qsizetype close = mask.indexOf(u']', 1);
            // A set without its "]" matches nothing.
            if (close < 0)
                return false;
            const QStringView set = mask.mid(1, close - 1);
            bool inSet = false;
            for (qsizetype i = 0; i < set.size() && !inSet; ++i) {
                // A hyphen makes a range when it has a character on both sides: "[0-4]" takes "3",
                // while in "[5-]" the hyphen stands for itself.
                if (i + 2 < set.size() && set.at(i + 1) == u'-') {
                    inSet = c >= set.at(i).toCaseFolded() && c <= set.at(i + 2).toCaseFolded();
                    i += 2;
                } else {
                    inSet = c == set.at(i).toCaseFolded();
                }
            }
            if (!inSet)
                return false;
            mask = mask.mid(close + 1);
        } else {
            if (m != u'?' && m.toCaseFolded() != c)
                return false;
            mask = mask.mid(1);
        }
        text = text.mid(1);
    }
    return text.isEmpty();
}

} // namespace

QString PhoneResultMessage(int code) {
    switch (code) {
    case phone::Ok:
        return QStringLiteral("Telefonní číslo je v pořádku");
    case phone::WrongLength:
        return QStringLiteral("Špatná délka telefonního čísla");
    case phone::UnknownPrefix:
        return QStringLiteral("Neznámá předvolba");
    case phone::WrongSubscriber:
        return QStringLiteral("K číslu UTO je chybné účastnické číslo nebo UTO chybí");
    case phone::NoNumber:
        return QStringLiteral("Prázdný řetězec nebo neobsahuje telefonní číslo");
    default:
        return {};
    }
}

bool SubscriberMaskMatches(const QString &number, const QString &mask) {
    return MaskMatchesFrom(number, mask);
}

QString FindOldPrefix(const TKordanTable &table, const QString &number) {
    const QString candidates[] = {number.left(4), number.left(3), number.left(3) + u'x', number.left(2),
                                  number.left(2) + QStringLiteral("xx")};
    // The candidates lead, not the rows: with "046x" ahead of "0466" in the table, "0466123456"
    // still gets "0466". An "x" is compared as a plain letter, so a code with wildcards is found
    // by the candidate built with them.
    for (const QString &candidate : candidates)
        for (const TKordanRow &row : table)
            if (row.UTO.compare(candidate, Qt::CaseInsensitive) == 0)
                return candidate;
    return QStringLiteral("-2");
}

// A wrong length or an unknown area code adds its code but no text, so the text is complete only
// when no code is negative; ConvertField discards it otherwise.
QString ConvertPhoneField(const TKordanTable &table, const QString &text, const QString &uto, bool mobile,
                          bool grouping) {
    QString separated = text;
    separated.replace(u';', u',');
    const QString utoNumber = NumberChars(uto);
    QStringList codes;
    QString output;
    bool emptyNumber = false;
    bool earlierPiece = false;
    QString previousAnswer, previousWildcards;
    for (const QString &piece : separated.split(u',')) {
        // The first run of number characters: from the first "+", "-" or digit up to the next
        // letter; blanks, slashes and brackets inside it belong to it.
        qsizetype start = 0;
        while (start < piece.size() && !IsNumberChar(piece.at(start)))
            ++start;
        qsizetype end = start;
        while (end < piece.size() && (end == start || !piece.at(end).isLetter()))
            ++end;
        // The run takes in brackets next to the digits, so a pair may be split: "(0466) 123456"
        // leaves "(" before the placeholder, "tel. 0466 123456 (byt)" leaves "byt)" after it.
        // DropUnpairedBrackets clears these below.
        QString pattern = piece.left(start) + kNumberPlaceholder + piece.mid(end);
        while (!pattern.isEmpty() && pattern.front().isSpace())
            pattern.remove(0, 1);
        QString number = NumberChars(QStringView(piece).mid(start, end - start));

        // A local number gets the address's code: "123456" with `uto` "0466" becomes "0466123456".
        if (!mobile && !utoNumber.isEmpty() && !number.startsWith(utoNumber))
            number.prepend(utoNumber);
        number = NormaliseNumber(number);
        if (number.isEmpty()) {
            emptyNumber = true;
            break;
        }
        QString extension;
        if (const qsizetype dash = number.indexOf(u'-'); dash >= 0) {
            extension = number.mid(dash + 1);
            number.truncate(dash);
        }

        QString answer = FindOldPrefix(table, number);
        QString wildcards;
        // Kept for rows with a negative PocNum: with the answer "046x" the number "0461123456"
        // leaves "0461".
        if (answer.indexOf(u'x', 2, Qt::CaseInsensitive) >= 0)
            wildcards = number.left(answer.size());
        // A number without an area code of its own takes the previous number's, with the digits
        // that code's wildcards stood for.
        if (answer == u"-2" && earlierPiece) {
            answer = previousAnswer;
            wildcards = previousWildcards;
            // In "0466 123456, 123457" with an empty `uto` the second number becomes "0466123457".
            // A code such as "046x" is put in front as it stands, and the check below finds it by
            // the first four characters.
            number.prepend(answer);
        }
        previousAnswer = answer;
        previousWildcards = wildcards;
        earlierPiece = true;

        int code = phone::Ok;
        // Ten characters are the leading "0" and nine digits, area code and subscriber number
        // together.
        if (number.size() != 10)
            code = phone::WrongLength;
        else if (FindOldPrefix(table, number) == u"-2")
            code = phone::UnknownPrefix;

        if (code == phone::Ok || code == phone::WrongSubscriber) {
            QString subscriber = number.mid(answer.size());
            QString newNumber = subscriber;
            if (const TKordanRow *row = FindSubscriberRow(table, answer, subscriber)) {
                // For "0466123456" with UTO "046", PocNum 1 and Prefix "466", the subscriber
                // number "6123456" loses its "6" and gives "466123456". For "0461123456" with UTO
                // "046x", PocNum -1 and Prefix "46", `wildcards` from position 3 is "1", which
                // gives "46" + "1" + "123456" = "461123456".
                if (row->PocNum >= 0)
                    newNumber = row->Prefix + subscriber.mid(row->PocNum, 10);
                else
                    newNumber = row->Prefix + wildcards.mid(std::max(0, row->PocNum + 4), 4) + subscriber;
            } else {
                code = phone::WrongSubscriber;
            }

            // Looks at the text so far, not at the count of pieces, so a number that added no text
            // leaves no stray comma.
            if (!output.trimmed().isEmpty())
                output += QStringLiteral(", ");
            SpaceAroundPlaceholder(pattern);
            QString shown = grouping ? GroupNumber(newNumber) : newNumber;
            if (!extension.isEmpty())
                shown += u'-' + extension.trimmed();
            pattern.replace(kNumberPlaceholder, shown);
            output += pattern.trimmed();
            DropUnpairedBrackets(output);
            output = output.trimmed();
        }
        codes << QString::number(code);
    }
    // A piece without a number after a converted one does not lead here: the codes and the text so
    // far stand.
    if (output.trimmed().isEmpty() && emptyNumber)
        return QStringLiteral("-8$");
    return codes.join(u',') + u'$' + output;
}

TConvertedField ConvertField(const TKordanTable &table, const QString &uto, const QString &text, bool mobile,
                             bool grouping) {
    if (text.isEmpty())
        return {};
    const QString answer = ConvertPhoneField(table, text, uto, mobile, grouping);
    // The codes hold no "$", so the first one is the separator even when the user's text has its
    // own.
    const qsizetype dollar = answer.indexOf(u'$');
    QStringList messages;
    bool failed = false;
    for (const QString &code : answer.left(dollar).split(u',', Qt::SkipEmptyParts)) {
        failed = failed || code.toInt() < 0;
        messages << PhoneResultMessage(code.toInt());
    }
    if (failed) {
        // A text in braces failed before and was written back so: it stays as the user left it.
        if (text.startsWith(u'{'))
            return {text, {}};
        // One failed number brings the whole text back: a field is converted entirely or not at
        // all.
        return {u'{' + text.trimmed() + u'}', messages.join(QStringLiteral(" / "))};
    }
    // Fifty is also the size of the fields in taTel that take the value.
    return {answer.mid(dollar + 1).left(50), {}};
}
