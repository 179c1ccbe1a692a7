#pragma once
// The entry points through which the conversion of older installations copies whole tables of
// an old installation into the open tables of the current unit, field by field wherever the
// source and the target share a field name. The conversion run and the module table lists call
// them on the main thread under their own progress; the copy itself is the agendas' table copy
// (CopyTableRows, CopyTableData in system/AgendaHelpers.h).
//
//   TFTable &cil = dmX.taPolozky;              // a table of the current unit, open or closed
//   PrevedTabulku(staraFirma, "DATA", cil, progress);             // <old unit>/DATA/<cil's name>
//   PrevedTabulku(staraFirma, "DATA", cil, progress, "STARA.DB"); // another source name
//   PrevedTabulkuZeSouboru("/old/DataPrg/GKALEND.DB", cil, progress);
//
// The source is opened read-only; its table is never written. Every failure (a source that does
// not open, a failing post, a stop raised by the progress callback) is shown at once in the
// error box "Chyba při převodu dat z tabulky '<source path>'\n<reason>" and not raised further;
// the caller goes on with its next table and notices a stop at its next progress step. The old
// rows of the target go and the new ones come in one transaction, so a copy that fails part way
// leaves the target exactly as it was. The target comes back out of batch mode in every case;
// PrevedTabulku and PrevedTabulkuZeSouboru also bring it back to its former open or closed state.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TFTable;
class TTable;

// The record progress of a copy: (0, total) first, (record number, total) before each record
// from 1, (total, total) at the end. It may raise to stop the copy.
using TZaznamProgress = std::function<void(int zaznam, int celkem)>;

// Copies the table `zdrojovaTabulka` (empty: the target's own table name) of the folder
// `staraSlozka`/`podslozka` into the target in place of its rows.
void PrevedTabulku(const QString &staraSlozka, const QString &podslozka, TFTable &cil,
                   const TZaznamProgress &progress, const QString &zdrojovaTabulka = QString());
// The same for a source given by its full file path.
void PrevedTabulkuZeSouboru(const QString &zdrojovySoubor, TFTable &cil, const TZaznamProgress &progress);

// The record copy under both: the target's rows are replaced by one row per source record with
// the mapped fields set from the source's non-null values; target fields without a pair keep
// the defaults of a new record. The map's lines are "target field=source field"; lines naming a
// field either table lacks are skipped. Both tables run in batch mode (no filter,
// confirmations, calculated fields, flushing or handlers) and are left open. True when every
// record was copied; false after the error box.
bool KopirujZaznamy(TTable &zdroj, TFTable &cil, const QStringList &mapa, const TZaznamProgress &progress);
