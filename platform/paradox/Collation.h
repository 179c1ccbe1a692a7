#pragma once
// Czech alphabetical order for alpha keys (ICU's Czech rules: ch after h, č ř š ž separate
// letters, accents and case as lower levels). Keys are turned into ICU sort keys once, so that
// comparing two keys is a byte comparison.

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

namespace px::collation {

// Appends the sort key of `text` including its terminating 0 byte (the key holds no other 0
// bytes). caseInsensitive: letter case is ignored, accents still count.
void appendSortKey(QByteArray &out, QStringView text, bool caseInsensitive);

// The version of the collator's rules (ICU's collator version, four bytes): sort keys are
// comparable only between collators of one version.
quint32 version();

} // namespace px::collation
