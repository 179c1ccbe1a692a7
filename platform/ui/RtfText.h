#pragma once
// Rich text in RTF, the form of the program's protocols and printed documents, for the
// read-only viewers: reading an RTF text into a QTextDocument and writing one back.
//
// What is kept: paragraphs and line breaks, bold, italic, underline, font size, text colour,
// tabs, characters as "\'xx" bytes of the text's code page ("\ansicpg", Windows-1250 unless
// stated) and as "\uN" with their "\ucN" fallbacks. Tables, pictures, fonts and paragraph
// formats are read as their text only. The writer always writes Windows-1250 with "\uN" for
// the characters that code page lacks, so any reader gets the text whole.
//
// A damaged text (unbalanced braces, a cut-off control word, stray bytes) is read as far as it
// goes: what was read stays, nothing is thrown.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

class QTextDocument;

// Whether the bytes begin (after blanks) with "{\rtf".
bool IsRtfText(QByteArrayView bytes);

// Replaces the document's contents with the RTF text.
void ReadRtf(QByteArrayView rtf, QTextDocument &document);

// The document as an RTF text.
QByteArray WriteRtf(const QTextDocument &document);

// Fills the document with the text: RTF when it is one, else plain text.
void SetRichOrPlainText(QTextDocument &document, const QString &text);
