/*
 * Eleven inline constexpr pointers to string literals: one objective-examination text and ten
 * anamnesis sections, one per organ system or history kind. Because they are inline, every
 * translation unit that includes this header shares one definition. Nothing here reads or combines
 * them; each is a ready starting value.
 */
#pragma once

// The examination and anamnesis texts a patient's first stay starts with:
// a ward's usual findings, which the doctor changes where the patient differs.
// Stored exactly as written here, spaces included.
namespace velmora::standardTexts {

// A single paragraph. The blood pressure and pulse read "TA /mmHg, puls /min." with no numbers,
// leaving gaps where the measured values are typed in.
inline constexpr const char *kObjektivniNalaz =
    "Bolesnik na prijemu svestan, orijentisan, komunikativan, pokretan, afebrilan, eupnoican, normokardan. Uobicajene "
    "osteomuskularne grade, normalno uhranjen. Koza i vidljive sluznice uobicajeno prokrvljene. Koza ocuvanog turgora i "
    "elasticnosti. Regionalni limfni cvorovi se ne palpiraju. Glava uobicajene konfiguracije, bulbusi normoponirani, zenice "
    "kruzne, simetricne, reaktivne, nosni hodnici prohodni, jezik vlazan, nije oblozen. Valeove tacke, tragusi i antitragusi "
    "nisu bolno osetljivi na palpaciju. Vrat cilindrican, pokretan, ne vide se pulsacije velikih krvnih sudova, sum nad istim "
    "ne cujem.  Stitasta zlezda u fizioloskim granicama. Grudni kos cilindrican, simetricno respiratorno pokretan. Kicmeni "
    "stub pravilan, nije bolno osetljiv na sukusiju. Srcana radnja ritmicna, tonovi jasni, sum se ne cuje. TA /mmHg, puls /min. "
    "Auskultatorno nad plucima normalan disajni sum, bez propratnih zvucnih fenomena. Perkutorno sonornost. Trbuh u ravni "
    "grudnog kosa, respiratorno pokretan, palpatorno mek, nije bolno osetljiv na povrsnu i duboku palpaciju. Nema znakova "
    "ascitesa ni meteorizma. Bez palpabilnih tumefakcija. Peristaltika cujna. Jetra i slezina se ne palpiraju. Bubrezne loze "
    "nisu osetljive na sukusiju, bimanuelni kontakt se ne uspostavlja. Psihicki neupadljiv, bez grubih neuroloskih ispada. "
    "Ekstremiteti prisutni, simetricni, bez deformiteta, bez znakova edema i varikoziteta. Periferni pulsevi palpabilni na "
    "predilekcionim mestima.";
// This text ends with a space, as do the digestive and urinary texts. Another text appended
// directly after it is therefore already separated by one space.
inline constexpr const char *kOpsteTegobe =
    "Negira slabost, malaksalost, lako zamaranje, povisenu tel. temperaturu, pojacano zedanje, ucestalo mokrenje, gubitak "
    "apetita, promene tel. tezine. ";
// This and several later texts spell č and š with diacritics, while the examination and general
// texts use plain letters. A const char* literal holds them in the compiler's execution character
// set.
inline constexpr const char *kGlavaIVrat = "Negira glavobolje, vrtoglavice, nesvestice, dobro vidi, čuje, oseća ukuse i mirise.";
inline constexpr const char *kOrganiZaDisanje = "Negira kijavicu, kašalj, iskašljavanje, osećaj gušenja i nedostatka vazduha.";
// Ends without a trailing space, unlike the general-complaints text.
inline constexpr const char *kOrganiZaKrvotok =
    "Negira lupanje i preskakanje srca, bolove iza grudne kosti, ne gusi se kad legne na ravno, negira nocno mokrenje, negira "
    "grceve u listovima pri hodu, otoke  nogu i prosirene vene.";
inline constexpr const char *kOrganiZaVarenje =
    "Negira štucanje, podrigivanje, gorušicu, osećaj mučnine, bolove i osećaj težine u trbuhu, negira povraćanje. Stolica "
    "uredna, bez primesa krvi i sluzi. ";
inline constexpr const char *kMokracnoPolniOrgani =
    "Negira bolove u predelu bubrega, negira peckanje pri mokrenju, otezano i ucestalo mokrenje, nije primetio promene u boji i "
    "izgledu mokrace. ";
inline constexpr const char *kKostiZglobovi =
    "Negira bolove u kostima, zglobovima, misicima. Negira otezanu pokretljivost. Negira kozne promene.";
// The shortest section: a single sentence covering both nerves and sleep.
inline constexpr const char *kNervniSistem = "Nije nervozan, dobro spava.";
// Covers food and drug allergies and harmful habits together.
inline constexpr const char *kLicnaAnamneza = "Negira alergiju na hranu i lekove, negira štetne navike.";
inline constexpr const char *kPorodicnaAnamneza = "Negira bolesti od značaja za hereditet.";

} // namespace velmora::standardTexts
