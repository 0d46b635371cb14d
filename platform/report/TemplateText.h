#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The text work on a report template that needs no layout: what a template
// declares and how its names and lengths reach the Mustache renderer and the
// HTML layout.
namespace velmora::report::templatetext {

// Mustache names are case-insensitive, like the database's: every tag's name
// in upper case ("{{#frxDBDijagnoze}}" becomes "{{#FRXDBDIJAGNOZE}}").
QString upperCaseNames(const QString &text);
// The names of every tag, as written.
QStringList tagNames(const QString &text);

// The text objects a template declares, <meta name="mDirektor" content="...">,
// by upper-case name, with the text they print when the program leaves them.
QMap<QString, QString> textObjects(const QString &html);

// Lengths in millimetres ("42mm") and letter spacing in points
// ("letter-spacing: 3pt") inside the HTML tags, as CSS pixels of the layout:
// the HTML engine knows neither unit there. Text between tags stays.
QString toPixels(const QString &html, double pixelsPerMillimetre);

// The src of every <img>, as written.
QStringList imageSources(const QString &html);

} // namespace velmora::report::templatetext
