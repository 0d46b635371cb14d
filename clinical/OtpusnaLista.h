#pragma once

#include "platform/report/Report.h"

#include <QString>

#include <optional>

class QWidget;

namespace velmora {

// The discharge letter ("OTPUSNO PISMO") of the current patient and visit, in
// two documents laid out by the templates in Stampa/ of the program folder.
namespace otpusnalista {

inline const QString kPrvaStrana = QStringLiteral("Otpusna lista.html");
inline const QString kDrugaStrana = QStringLiteral("Otpusna lista2.html");

// Globals.ProgramFolder + "Stampa/" + the template's file name.
QString templatePath(const QString &fileName);

// The current patient's and visit's keys and the visit's clinic.
struct Visit {
    int patient = 0;
    int visit = 0;
    int clinic = 0;
};
// None while the patient has no visit.
std::optional<Visit> currentVisit();

// Each fills a loaded template for the visit from the stored procedures and
// the datasets of the clinical data module; throws db::DbError.
// The first: letter head, patient, diagnoses, anamnesis, laboratory results.
void fillPrvaStrana(report::Report &report, const Visit &visit);
// The second: procedures, consultations, course of illness, therapy, signatures.
void fillDrugaStrana(report::Report &report, const Visit &visit);

} // namespace otpusnalista

// "Štampa otpusne liste prva strana" and "Štampa otpusne liste druga strana"
// of the patient window: the document in a print preview.
void aStampaOtpusneListePrvaStranaExecute(QWidget *parent);
void aStampaDijagnostikaExecute(QWidget *parent);

} // namespace velmora
