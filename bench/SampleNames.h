/*
 * Fixed lists that the benchmark draws from at random to fill patient rows. They include letters
 * with diacritics (č, ć, đ, š, ž), so sorting and case-insensitive locating work on multi-byte
 * UTF-8 text rather than only ASCII.
 */
#pragma once

// Serbian names and places for the benchmarks' patients: letters with
// diacritics where a ward's data has them.
namespace velmora::bench {

// fill draws both the first name and the middle name from this one list.
const char *const kFirst[] = {"Marko", "Nikola", "Stefan", "Milan", "Dragan", "Jelena", "Milica", "Ana", "Marija", "Đorđe", "Živka",
                              "Čedomir", "Ljiljana", "Šćepan", "Snežana", "Vukašin", "Olivera", "Radoš", "Tijana", "Ćirilo",
                              "Zoran", "Goran", "Dušan", "Vesna", "Gordana", "Branislav", "Nataša", "Predrag", "Slobodan", "Mirjana"};
const char *const kSurnames[] = {"Jovanović", "Petrović", "Nikolić", "Marković", "Đorđević", "Stojanović", "Ilić", "Stanković",
                                 "Pavlović", "Milošević", "Popović", "Đukić", "Kostić", "Savić", "Živković", "Todorović", "Lazić",
                                 "Ristić", "Čolić", "Šarić", "Mitrović", "Obradović", "Vasić", "Kovačević", "Tomić", "Ćirić",
                                 "Janković", "Bogdanović", "Simić", "Zdravković", "Filipović", "Lukić", "Đurić", "Krstić", "Antić"};
// The index plus 1 becomes GRAD.ID, so these 10 places get IDs 1 to 10, and each patient's
// MESTO_PREBIVALISTA points at one of them.
const char *const kPlaces[] = {"Beograd", "Novi Sad", "Niš", "Kragujevac", "Subotica", "Čačak", "Šabac", "Ćuprija", "Užice", "Žabalj"};
// An address is one of these streets followed by a number from 1 to 180, such as "Njegoševa 57".
const char *const kStreets[] = {"Bulevar oslobođenja", "Kneza Miloša", "Njegoševa", "Cara Dušana", "Vojvode Mišića", "Karađorđeva"};

} // namespace velmora::bench
