#pragma once
// Filter texts of datasets: a small recursive-descent parser into a predicate tree that is
// evaluated for each record.
//
// Syntax (keywords in any letter case, blanks optional around parentheses):
//   condition  := or
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | comparison
//   comparison := operand [ ( = | <> | < | > | <= | >= ) operand | IS [NOT] NULL
//                           | [NOT] LIKE 'pattern' [ ESCAPE 'c' ] ]
//   operand    := ( condition ) | field | 'text' | number | -number | TRUE | FALSE
//   field      := name | [name with blanks] | "name with blanks"
// Examples: (DoklRada='PO')and(DoklCislo='12'), Castka>0 and Datum>='01.03.2003',
//           (Poznamka IS NULL), (Zpracovano='TRUE'), not (Typ=2).
//
// A literal compared with a field takes the field's type: text, number (decimal comma or
// point), 'TRUE'/'FALSE', a date 'dd.mm.yyyy' (also with "/"), a time 'hh:mm:ss', a date-time
// 'dd.mm.yyyy hh:mm:ss'. Texts compare in Czech order without their trailing blanks, ignoring
// letter case with the filter option foCaseInsensitive; a text ending in * matches every text
// that begins with the rest
// (= and <>) unless foNoPartialCompare is set. A blank text field is Null and equals ''; ''
// compared with a field of another type tests for Null. Any other comparison with Null fails.
// Only stored fields may be named.
//
// LIKE matches a text or memo field (or a whole-number field by its digits) against a pattern:
// "%" any run of characters, "_" exactly one, the ESCAPE character makes the next one literal
// ('50\%' ESCAPE '\'); letter case as for =, trailing blanks do not count, a blank field matches
// as ''. The whole text must match; foNoPartialCompare does not apply to LIKE.
//
// Parentheses and NOT nest at most 200 deep; chains of AND or OR may be of any length.
//
// Errors (unknown field, a value the field's type cannot hold, syntax, nesting) raise EDBEngineError
// with the code dbierr::InvalidFilter (10756) and a Czech message quoting the text.

#include "platform/db/DbTypes.h"

#include <QtCore/QString>

#include <memory>

class TFields;
class TRecordBuffer;

namespace filterexpr {

class Node {
public:
    virtual ~Node() = default;
    virtual bool Eval(const TRecordBuffer &record) const = 0;
};

std::unique_ptr<Node> Parse(const QString &text, const TFields &fields, TFilterOptions options);

} // namespace filterexpr
