/*
  Development schema of the target database of the new products
  ("Kassero" invoicing and "Postkontor" mail), Firebird 3.0, SQL dialect 3.

  The import creates no schema object; it only writes rows and positions generators. This file builds
  a database to develop and try the import against. Create the database with the default character
  set ISO8859_1, then run this file through isql:

    CREATE DATABASE 'target.fdb' USER 'NORVANE03' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;
    isql-fb -q -user NORVANE03 -i schema/target.sql target.fdb

  Conventions:
  - Every table has the key LFDNR, drawn from GEN_LFDNR. References between rows are LFDNR values;
    0 stands for "not found". There are no foreign keys: the import empties parents before children,
    and keeps references to folders and addresses that may not exist.
  - Yes/no columns hold 'J'/'N' (the calendar tables 'T'/'F'); VARCHAR(1), so no trailing blank ever
    matters.
  - ANGELEGTAM/ANGELEGTVON/GEAENDERTAM/GEAENDERTVON: who created and last changed a row, and when.
    The import fills the ones a table has.
  - Columns besides the ones the import sets are there because the import copies every old field into
    the column of the same name; they give the copy somewhere to go.
*/

/* ==================================================================================================
   Invoicing
   ================================================================================================== */

/* Addresses of customers (ART 'K'), suppliers ('L') and employees ('M'). NR is the address number the
   user sees, right-aligned to its width. */
CREATE TABLE ADRESSEN (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ART                 VARCHAR(1),
  NR                  VARCHAR(8),
  ANREDE              VARCHAR(30),
  TITEL               VARCHAR(30),
  VORNAME             VARCHAR(40),
  NAME                VARCHAR(60),
  NAME2               VARCHAR(60),
  NAME3               VARCHAR(60),
  SUCHBEGRIFF         VARCHAR(120),
  BRIEFANREDE         VARCHAR(60),
  STRASSE             VARCHAR(60),
  LAND                VARCHAR(40),
  PLZ                 VARCHAR(10),
  ORT                 VARCHAR(40),
  TELEFON1            VARCHAR(30),
  TELEFON2            VARCHAR(30),
  TELEFON3            VARCHAR(30),
  FAX                 VARCHAR(30),
  TELEFONMATCHCODE    VARCHAR(130),
  EMAIL               VARCHAR(80),
  INTERNET            VARCHAR(80),
  BANK                VARCHAR(60),
  BLZ                 VARCHAR(12),
  KONTONR             VARCHAR(20),
  USTIDNR             VARCHAR(20),
  RABATT              NUMERIC(15,4),
  ZAHLBEDINGUNGEN     VARCHAR(255),
  ZAHLWEISE           VARCHAR(40),
  MAHNSPERRE          VARCHAR(1),
  AUFTRAGSSPERRE      VARCHAR(1),
  BANKEINZUG          VARCHAR(1),
  SERIENBRIEFSPERRE   VARCHAR(1),
  SERIENEMAILSPERRE   VARCHAR(1),
  VERTRETERLFDNR      INTEGER,
  LFDNRZWEITADRESSE   INTEGER,
  FREIFELD1           VARCHAR(60),
  FREIFELD2           VARCHAR(60),
  FREIFELD3           VARCHAR(60),
  FREIFELD4           VARCHAR(60),
  FREIFELD5           VARCHAR(60),
  FREIFELD6           VARCHAR(60),
  FREIFELD7           VARCHAR(60),
  FREIFELD8           VARCHAR(60),
  FREIFELD9           VARCHAR(60),
  FREIFELD10          VARCHAR(60),
  BEMERKUNG           BLOB SUB_TYPE TEXT,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_ADRESSEN_NR ON ADRESSEN (NR, ART);

/* Contact persons of an address. */
CREATE TABLE ANSPRECH (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ADRESSENLFDNR       INTEGER,
  ART                 VARCHAR(1),
  ANREDE              VARCHAR(30),
  NAME                VARCHAR(60),
  VORNAME             VARCHAR(40),
  ABTEILUNG           VARCHAR(60),
  POS                 VARCHAR(60),
  TELEFON1            VARCHAR(30),
  TELEFON2            VARCHAR(30),
  FAX                 VARCHAR(30),
  TELEFONMATCHCODE    VARCHAR(130),
  EMAIL               VARCHAR(80),
  BRIEFANREDE         VARCHAR(60),
  GEBURTSTAG          TIMESTAMP,
  FREIFELD1           VARCHAR(60),
  SERIENBRIEFSPERRE   VARCHAR(1),
  SERIENEMAILSPERRE   VARCHAR(1),
  BEMERKUNG           BLOB SUB_TYPE TEXT
);
CREATE INDEX IDX_ANSPRECH_ADRESSE ON ANSPRECH (ADRESSENLFDNR);

/* Address groups, known by their short name KURZBEZ. */
CREATE TABLE GRUPPEN (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KURZBEZ             VARCHAR(40),
  BEZEICHNUNG         VARCHAR(80),
  BEMERKUNG           BLOB SUB_TYPE TEXT
);

/* Membership of an address (KUNDENLFDNR) in a group. */
CREATE TABLE GRZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KUNDENLFDNR         INTEGER,
  GRUPPELFDNR         INTEGER,
  ZUORDNUNGSDATUM     TIMESTAMP,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_GRZUORD_KUNDE ON GRZUORD (KUNDENLFDNR, GRUPPELFDNR);

/* Delivery addresses of a customer; the delivery address is itself a customer address. */
CREATE TABLE KUNLIEF (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KUNDENLFDNR         INTEGER,
  LFDNRZWEITADRESSE   INTEGER
);
CREATE INDEX IDX_KUNLIEF_KUNDE ON KUNLIEF (KUNDENLFDNR, LFDNRZWEITADRESSE);

/* Contact history: calls, letters, visits with an address. */
CREATE TABLE KONTAKTE (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ADRESSENLFDNR       INTEGER,
  DATUM               TIMESTAMP,
  NAME                VARCHAR(60),
  KONTAKTART          VARCHAR(40),
  BETREFF             VARCHAR(255),
  BEMERKUNG           BLOB SUB_TYPE TEXT
);
CREATE INDEX IDX_KONTAKTE_ADRESSE ON KONTAKTE (ADRESSENLFDNR, DATUM);

/* Payment methods offered for addresses and documents. */
CREATE TABLE ZAHLWEISE (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ZAHLWEISE           VARCHAR(40)
);

/* Article groups. */
CREATE TABLE ARTGRUP (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  GRUPPE              VARCHAR(40),
  BEZEICHNUNG         VARCHAR(80)
);

/* Articles. ARTIKELNR is right-aligned to its width when it is all digits. */
CREATE TABLE ARTIKEL (
  LFDNR                     INTEGER NOT NULL PRIMARY KEY,
  ARTIKELNR                 VARCHAR(20),
  BEZEICHNUNG               VARCHAR(80),
  LANGTEXT                  BLOB SUB_TYPE TEXT,
  EINHEIT                   VARCHAR(10),
  GRUPPELFDNR               INTEGER,
  LAGERLFDNR                INTEGER,
  LIEFERANTLFDNR            INTEGER,
  LETZTEBESTELLUNGLFDNR     INTEGER,
  EKPREIS                   NUMERIC(15,4),
  VKPREIS                   NUMERIC(15,4),
  STEUERSATZ                VARCHAR(2),
  BESTAND                   NUMERIC(15,4),
  MINDESTBESTAND            NUMERIC(15,4),
  SKONTIERBAR               VARCHAR(1),
  SHOPARTIKEL               VARCHAR(1),
  SERIENNRAKTIV             VARCHAR(1),
  PASSIVERARTIKEL           VARCHAR(1),
  BESTANDFUEHREN            VARCHAR(1),
  UMSATZFUEHREN             VARCHAR(1),
  STUECKLISTE               VARCHAR(1),
  STUECKLISTEUEBERNEHMEN    VARCHAR(1),
  HAUPTARTIKELUEBERNEHMEN   VARCHAR(1),
  STUECKLISTEPREISEUEBERN   VARCHAR(1),
  HAUPTARTIKELPREISEUEBERN  VARCHAR(1),
  ANGELEGTAM                TIMESTAMP,
  ANGELEGTVON               VARCHAR(3),
  GEAENDERTAM               TIMESTAMP,
  GEAENDERTVON              VARCHAR(3)
);
CREATE INDEX IDX_ARTIKEL_NR ON ARTIKEL (ARTIKELNR);

/* Prices of an article: the supplier's purchase price and special prices of customers
   (KUNLFRLFDNR is the supplier or the customer), from the quantity ABMEN on. */
CREATE TABLE ARTIKELPREISE (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KUNLFRLFDNR         INTEGER,
  ARTIKELLFDNR        INTEGER,
  ABMEN               NUMERIC(15,4),
  PREIS               NUMERIC(15,4),
  RABATT              NUMERIC(15,4),
  ARTIKELSPERRE       VARCHAR(1)
);
CREATE INDEX IDX_ARTIKELPREISE_ARTIKEL ON ARTIKELPREISE (ARTIKELLFDNR);

/* Stock bookings of an article in a store. */
CREATE TABLE ARTBUCH (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ARTIKELLFDNR        INTEGER,
  LAGERLFDNR          INTEGER,
  BUCHUNGSDATUM       DATE,
  BUCHUNGSART         VARCHAR(10),
  MENGE               NUMERIC(15,4),
  BESTANDNEU          NUMERIC(15,4),
  BESTANDLAGERNEU     NUMERIC(15,4),
  BEMERKUNG           VARCHAR(80),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3)
);

/* Stores; the first one is the main store. */
CREATE TABLE LAGER (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  LAGER               VARCHAR(40)
);

/* Bill-of-materials lines: component ARTIKELLFDNR of the main article OARTIKELLFDNR. */
CREATE TABLE ARTSTLST (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  OARTIKELLFDNR       INTEGER,
  ARTIKELLFDNR        INTEGER,
  MENGE               NUMERIC(15,4),
  SORTIERUNG          INTEGER,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_ARTSTLST_OARTIKEL ON ARTSTLST (OARTIKELLFDNR);

/* Document headers: sales documents (ART 'A': 1 offer, 2 order confirmation, 3 delivery note,
   4 invoice, 5 cash invoice, 6 credit note, 9 collective invoice) and purchase documents
   (ART 'B': 1 request, 2 order, 3 goods receipt, 4 cancellation, 5 other) in AUFTRAGART. The partner's
   name and address are kept with the document. */
CREATE TABLE AUFTRAG (
  LFDNR                 INTEGER NOT NULL PRIMARY KEY,
  ART                   VARCHAR(1),
  AUFTRAGNR             VARCHAR(12),
  AUFTRAGART            INTEGER,
  DATUM                 DATE,
  JAHR                  INTEGER,
  MONAT                 INTEGER,
  WOCHE                 INTEGER,
  QUARTAL               INTEGER,
  KUNDENLFDNR           INTEGER,
  LFDNRZWEITADRESSE     INTEGER,
  VERTRETERLFDNR        INTEGER,
  URSPRUNGLFDNR         INTEGER,
  FORTGEFUEHRTLFDNR     INTEGER,
  ANREDE                VARCHAR(30),
  VORNAME               VARCHAR(40),
  NAME                  VARCHAR(60),
  NAME2                 VARCHAR(60),
  NAME3                 VARCHAR(60),
  STRASSE               VARCHAR(60),
  LAND                  VARCHAR(40),
  PLZ                   VARCHAR(10),
  ORT                   VARCHAR(40),
  ZAHLBEDINGUNGEN       VARCHAR(255),
  ENDBETRAG             NUMERIC(15,2),
  ENDBETRAGSKONTIERBAR  NUMERIC(15,2),
  SAMMELRECHNUNG        VARCHAR(1),
  OPANGELEGT            VARCHAR(1),
  GEBUCHT               VARCHAR(1),
  ERLEDIGT              VARCHAR(1),
  ALSBEZAHLTGEBUCHT     VARCHAR(1),
  PROVISIONFEST         VARCHAR(1),
  PROVISIONBEZAHLT      VARCHAR(1),
  ATRTYP1               VARCHAR(1),
  ATRTYP2               VARCHAR(1),
  ATRTYP3               VARCHAR(1),
  ATRTYP4               VARCHAR(1),
  ATRTYP5               VARCHAR(1),
  ATRTYP6               VARCHAR(1),
  BEMERKUNG             BLOB SUB_TYPE TEXT,
  ANGELEGTAM            TIMESTAMP,
  ANGELEGTVON           VARCHAR(3),
  GEAENDERTAM           TIMESTAMP,
  GEAENDERTVON          VARCHAR(3)
);
CREATE INDEX IDX_AUFTRAG_NR ON AUFTRAG (AUFTRAGNR, ART);

/* Positions of a document (ART 'Pos' a normal position, 'ZS' a subtotal, 'ZSB' a block subtotal). */
CREATE TABLE ATRPOS (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  AUFTRAGLFDNR        INTEGER,
  POS                 DOUBLE PRECISION,
  ART                 VARCHAR(3),
  ARTIKELNR           VARCHAR(20),
  ARTIKELLFDNR        INTEGER,
  BEZEICHNUNG         VARCHAR(255),
  LANGTEXT            BLOB SUB_TYPE TEXT,
  MENGE               NUMERIC(15,4),
  EINHEIT             VARCHAR(10),
  EINZELPREIS         NUMERIC(15,4),
  RABATT              NUMERIC(15,4),
  GESAMTPREIS         NUMERIC(15,4),
  STEUERSATZ          VARCHAR(2),
  JAHR                INTEGER,
  MONAT               INTEGER,
  WOCHE               INTEGER,
  QUARTAL             INTEGER,
  POSITIONBUCHEN      VARCHAR(1),
  POSITIONANZEIGEN    VARCHAR(1),
  PREISANZEIGEN       VARCHAR(1)
);
CREATE INDEX IDX_ATRPOS_AUFTRAG ON ATRPOS (AUFTRAGLFDNR);

/* Open items of sales (ART 'A') and purchase (ART 'B') documents, with their dunning state. */
CREATE TABLE OFFPOS (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ART                 VARCHAR(1),
  DATUM               DATE,
  JAHR                INTEGER,
  MONAT               INTEGER,
  WOCHE               INTEGER,
  QUARTAL             INTEGER,
  FAELLIGAM           DATE,
  KUNDENLFDNR         INTEGER,
  AUFTRAGLFDNR        INTEGER,
  BETRAG              NUMERIC(15,2),
  BEZAHLT             NUMERIC(15,2),
  UNEINBRINGLICH      VARCHAR(1),
  MAHNSTUFE           INTEGER,
  MAHNDATUM1          DATE,
  MAHNDATUM2          DATE,
  MAHNDATUM3          DATE,
  MAHNDATUM4          DATE,
  MAHNDATUM5          DATE,
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Payments received (ART 'A') and made (ART 'B') against documents. */
CREATE TABLE UMSATZ (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ART                 VARCHAR(1),
  ZAHLDATUM           DATE,
  ZAHLJAHR            INTEGER,
  ZAHLMONAT           INTEGER,
  ZAHLWOCHE           INTEGER,
  ZAHLQUARTAL         INTEGER,
  KUNDENLFDNR         INTEGER,
  AUFTRAGLFDNR        INTEGER,
  BETRAG              NUMERIC(15,2),
  SKONTO              NUMERIC(15,2),
  BEMERKUNG           VARCHAR(255),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3)
);

/* Bookkeeping records waiting for the accounting interface. */
CREATE TABLE FIBU (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  AUFTRAGLFDNR        INTEGER,
  BUCHUNGSDATUM       DATE,
  BELEGNR             VARCHAR(20),
  KONTO               VARCHAR(20),
  GEGENKONTO          VARCHAR(20),
  BETRAG              NUMERIC(15,2),
  STEUERSATZ          VARCHAR(2),
  BUCHTEXT            VARCHAR(80),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Bookkeeping records already handed over; same layout as FIBU. */
CREATE TABLE FIBUARCHIV (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  AUFTRAGLFDNR        INTEGER,
  BUCHUNGSDATUM       DATE,
  BELEGNR             VARCHAR(20),
  KONTO               VARCHAR(20),
  GEGENKONTO          VARCHAR(20),
  BETRAG              NUMERIC(15,2),
  STEUERSATZ          VARCHAR(2),
  BUCHTEXT            VARCHAR(80),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Tax rates: the rate keys (two characters) with the percentage STEUER valid from GUELTIGAB. */
CREATE TABLE STSATZ (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  STEUERSATZ          VARCHAR(2),
  STEUERSATZEG        VARCHAR(2),
  STEUERSATZSONST     VARCHAR(2),
  BEZEICHNUNG         VARCHAR(60),
  STEUER              NUMERIC(15,4),
  GUELTIGAB           DATE,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Settings as key/value rows per user; the company-wide ones belong to the user 'SYS'. */
CREATE TABLE SETUP (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  BENUTZERKUERZEL     VARCHAR(3),
  SCHLUESSEL          VARCHAR(40),
  WERT                VARCHAR(1000),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_SETUP_SCHLUESSEL ON SETUP (BENUTZERKUERZEL, SCHLUESSEL);

/* Dunning levels 1 to 5 with title, letter text and fee. */
CREATE TABLE MAHNPARA (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  NR                  INTEGER,
  MAHNTITEL           VARCHAR(80),
  MAHNTEXT            BLOB SUB_TYPE TEXT,
  MAHNGEBUEHR         NUMERIC(15,2),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Print forms (TYP 'L' list, 'E' label) of a module, with the report designer's form and sketch files. */
CREATE TABLE DRUCKFORMULAR (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  MODUL               VARCHAR(40),
  TYP                 VARCHAR(1),
  BEZEICHNUNG         VARCHAR(60),
  SORTIERUNG          INTEGER,
  AUSDRUCKE           INTEGER,
  AUSGABE             VARCHAR(80),
  READONLY            VARCHAR(1),
  EMAILANLAGENAME     VARCHAR(80),
  EMAILANLAGETYP      VARCHAR(10),
  BEMERKUNG           BLOB SUB_TYPE TEXT,
  LLDATA              BLOB SUB_TYPE BINARY,
  LLSKETCH            BLOB SUB_TYPE BINARY,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* ==================================================================================================
   Users and mail
   ================================================================================================== */

/* Users of both products. PROGRAMM: 1 invoicing, 16 mail, 17 both. */
CREATE TABLE BENUTZER (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KUERZEL             VARCHAR(3) NOT NULL,
  ISADMIN             VARCHAR(1),
  VORNAME             VARCHAR(30),
  NAME                VARCHAR(30),
  ABTEILUNG           VARCHAR(60),
  TELEFON             VARCHAR(30),
  FAX                 VARCHAR(30),
  EMAIL               VARCHAR(60),
  PASSWORT            VARCHAR(35),
  PROTOKOLL           VARCHAR(1),
  LOGINVERSUCHE       INTEGER,
  PROGRAMM            INTEGER,
  PRIVAT              VARCHAR(1),
  AKTIV               VARCHAR(1),
  LOGIN               TIMESTAMP,
  LOGOUT              TIMESTAMP,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Rights of a user: one row per right IDENT, SPERRE 'J' when it is withheld. */
CREATE TABLE BENRECHT (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  BENUTZERLFDNR       INTEGER NOT NULL,
  PROGRAMM            INTEGER,
  IDENT               INTEGER NOT NULL,
  PASSWORT            VARCHAR(35),
  SPERRE              VARCHAR(1),
  LETZTERAUFRUF       TIMESTAMP,
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_BENRECHT_IDENT ON BENRECHT (IDENT, BENUTZERLFDNR);

/* Mail accounts of a user: incoming and outgoing server, scrambled passwords, download settings. */
CREATE TABLE MAILKONTEN (
  LFDNR                    INTEGER NOT NULL PRIMARY KEY,
  BENUTZERLFDNR            INTEGER,
  KONTONAME                VARCHAR(50),
  STANDARD                 VARCHAR(1),
  AKTIV                    VARCHAR(1),
  NAME                     VARCHAR(50),
  EMAILADRESSE             VARCHAR(50),
  ANTWORTADRESSE           VARCHAR(50),
  LFDNRORDNEREINGANG       INTEGER,
  EINGANGTYP               VARCHAR(10),
  EINGANGSERVER            VARCHAR(80),
  EINGANGKTONAME           VARCHAR(80),
  EINGANGPASSWORT          VARCHAR(130),
  EINGANGANSCHLUSSNR       INTEGER,
  EINGANGAUTHTYP           INTEGER,
  AUSGANGSERVER            VARCHAR(80),
  AUSGANGKTONAME           VARCHAR(80),
  AUSGANGPASSWORT          VARCHAR(130),
  AUSGANGANSCHLUSSNR       INTEGER,
  AUSGANGAUTHTYP           INTEGER,
  VERBINDUNG               VARCHAR(6),
  MAXDOWNLOADGROESSE       INTEGER,
  MAXDOWNLOADPRUEFEN       VARCHAR(1),
  LESEKOPFWENNZUGROSS      VARCHAR(1),
  LOESCHEZUGROSSEMAIL      VARCHAR(1),
  NACHDOWNLOADLOESCHEN     VARCHAR(1),
  NURKOPFZEILEN            VARCHAR(1),
  NICHTERNEUTLADEN         VARCHAR(1),
  INTERNSENDEN             VARCHAR(1),
  PRIVAT                   VARCHAR(1),
  DOWNLOADAM               TIMESTAMP,
  DOWNLOADVON              VARCHAR(3),
  DOWNLOADZAEHLERSESSIONS  INTEGER,
  DOWNLOADZAEHLEREMAILS    INTEGER,
  ZEITLIMIT                INTEGER
);

/* Mail folder tree. Fixed keys: -1 "delete after sending", 1 the root, 2 "Private Ordner" and below it
   3 sent, 4 trash, 5 drafts, 6 outbox, 7 inbox. BENUTZERLFDNR NULL: a folder shared by all users.
   STAMMLFDNR: the folder's root, see PRC_MAILBAUM_STAMM. */
CREATE TABLE MAILBAUM (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  VATERLFDNR          INTEGER,
  BENUTZERLFDNR       INTEGER,
  BEZEICHNUNG         VARCHAR(80),
  MAXTAGEANZ          INTEGER,
  STAMMLFDNR          INTEGER
);
CREATE INDEX IDX_MAILBAUM_VATER ON MAILBAUM (VATERLFDNR);

/* Mail rules of a user, applied in the order of POS; AKTION1 is the action code, AKTION2 its argument. */
CREATE TABLE MAILREGELN (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  BEZEICHNUNG         VARCHAR(80) NOT NULL,
  BENUTZERLFDNR       INTEGER,
  HEADERFLAG          VARCHAR(1),
  POS                 INTEGER,
  AKTION1             INTEGER,
  AKTION2             BLOB SUB_TYPE TEXT,
  AUSSPRUNG           VARCHAR(1)
);

/* Filter conditions of a mail rule: the message field SCHLUESSEL compared with WERT. */
CREATE TABLE MAILREGELFLT (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  REGELLFDNR          INTEGER NOT NULL,
  SCHLUESSEL          INTEGER,
  WERT                VARCHAR(255),
  POS                 INTEGER,
  VERKNUEPFUNG        VARCHAR(1)
);

/* Calendar events (tasks and appointments) of the calendar component; yes/no columns hold 'T'/'F'. */
CREATE TABLE EVENTDETAILS (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  EVENTID             VARCHAR(36) NOT NULL,
  EVENTKIND           INTEGER,
  SUBJECT             VARCHAR(75),
  STARTDATE           DATE,
  STARTTIME           VARCHAR(10),
  STARTDATETIME       TIMESTAMP,
  DURATIONMINUTES     INTEGER,
  PRIVATE             VARCHAR(1),
  NAME                VARCHAR(60),
  AP                  VARCHAR(60),
  CREATEDBY           VARCHAR(15),
  CREATEDON           TIMESTAMP,
  OWNEDBY             VARCHAR(50),
  STATUS              VARCHAR(30),
  PRIORITY            VARCHAR(15),
  NOTES               BLOB SUB_TYPE TEXT,
  FREIFELD1           VARCHAR(255),
  FREIFELD2           VARCHAR(255),
  FREIFELD3           VARCHAR(255)
);

/* Occurrences of a calendar event on a resource. */
CREATE TABLE EVENTITEMS (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  EVENTID             VARCHAR(36),
  RESOURCEID          VARCHAR(36),
  EVENTDATE           DATE,
  ENDDATE             DATE,
  ISRECURRING         VARCHAR(1)
);

/* E-mails of all folders. ORDNERLFDNR is the folder (0 for archived mail without one), STAMMLFDNR the
   folder's root; the LFDNR... columns point at the e-mails this one answers, forwards or redirects. */
CREATE TABLE EMAILS (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  MESSAGEID           VARCHAR(80),
  UIDLLFDNR           INTEGER,
  ORDNERLFDNR         INTEGER,
  ORDNER              VARCHAR(80),
  STAMMLFDNR          INTEGER,
  BENUTZERLFDNR       INTEGER,
  KONTOLFDNR          INTEGER,
  SPEICHERNINORDNER   INTEGER,
  VON                 VARCHAR(255),
  ANTWORTADRESSE      VARCHAR(255),
  AN                  BLOB SUB_TYPE TEXT,
  CC                  BLOB SUB_TYPE TEXT,
  BCC                 BLOB SUB_TYPE TEXT,
  SORTAN              VARCHAR(80),
  SORTCC              VARCHAR(80),
  SORTBCC             VARCHAR(80),
  BETREFF             VARCHAR(255),
  PRIORITAET          VARCHAR(1),
  VERTRAULICHKEIT     VARCHAR(1),
  KOPFZEILEN          BLOB SUB_TYPE TEXT,
  FORMAT              VARCHAR(3),
  TEXT                BLOB SUB_TYPE TEXT,
  TEXTALTERN          BLOB SUB_TYPE TEXT,
  FLAG                VARCHAR(30),
  BESTAETIGUNG        VARCHAR(1),
  GELESEN             VARCHAR(1),
  ANLAGEN             BLOB SUB_TYPE TEXT,
  ANLAGENFLAG         VARCHAR(1),
  SENDENAM            TIMESTAMP,
  GESENDETAM          TIMESTAMP,
  LFDNRURSPRUNG       INTEGER,
  LFDNRANTWORT        INTEGER,
  DATUMANTWORT        TIMESTAMP,
  LFDNRWEITERLEITUNG  INTEGER,
  DATUMWEITERLEITUNG  TIMESTAMP,
  LFDNRUMLEITUNG      INTEGER,
  DATUMUMLEITUNG      TIMESTAMP,
  BEMERKUNG           BLOB SUB_TYPE TEXT,
  FEHLER              VARCHAR(255),
  PRIVAT              VARCHAR(1),
  MAILTYP             INTEGER,
  GESPERRT            VARCHAR(1),
  ANTWORTTEXTFARBE    INTEGER,
  INTERNSENDEN        VARCHAR(1),
  SPAM                VARCHAR(1),
  ADRESSENFLAG        VARCHAR(1),
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);
CREATE INDEX IDX_EMAILS_ORDNER ON EMAILS (ORDNERLFDNR);

/* Text modules (boilerplates) for e-mails and letters. */
CREATE TABLE TEXTE (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  BENUTZERLFDNR       INTEGER,
  BEZEICHNUNG         VARCHAR(150) NOT NULL,
  BETREFF             VARCHAR(255),
  ORDNER              BLOB SUB_TYPE TEXT,
  NURLESEN            VARCHAR(1),
  PRIVAT              VARCHAR(1),
  TEXTUNFORMATIERT    BLOB SUB_TYPE TEXT,
  TEXTFORMATIERT      BLOB SUB_TYPE TEXT,
  ANLAGEN             BLOB SUB_TYPE TEXT,
  VERWENDET           INTEGER,
  ZULETZTVERWENDET    TIMESTAMP,
  ANGELEGTAM          TIMESTAMP,
  ANGELEGTVON         VARCHAR(3),
  GEAENDERTAM         TIMESTAMP,
  GEAENDERTVON        VARCHAR(3)
);

/* Letter salutation that goes with a salutation ("Herr" -> "Sehr geehrter Herr"). */
CREATE TABLE BRANREDE (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ANREDE              VARCHAR(25) NOT NULL,
  BRIEFANREDE         VARCHAR(60)
);

/* ==================================================================================================
   Links between records: one table per kind of source record. ZIELLFDNR is the linked record, ZIELTYP
   its kind (10 address, 20 contact person, 30 task, 40/45 appointment, 50 contact history entry,
   60 e-mail, 70 document, 80 text module, 90 project, 100 document header, 110 article, 120 open item,
   130 payment, 140 campaign, 150 campaign session). MASTER is 1 for the first link of a source record.
   ================================================================================================== */

/* Links of addresses. */
CREATE TABLE ADRESSENZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ADRESSENLFDNR       INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_ADRESSENZUORD_QUELLE ON ADRESSENZUORD (ADRESSENLFDNR);

/* Links of contact persons. */
CREATE TABLE ANSPRECHZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ANSPRECHLFDNR       INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_ANSPRECHZUORD_QUELLE ON ANSPRECHZUORD (ANSPRECHLFDNR);

/* Links of tasks. */
CREATE TABLE AUFGABENZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  AUFGABENLFDNR       INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_AUFGABENZUORD_QUELLE ON AUFGABENZUORD (AUFGABENLFDNR);

/* Links of appointments. */
CREATE TABLE TERMINEZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  TERMINELFDNR        INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_TERMINEZUORD_QUELLE ON TERMINEZUORD (TERMINELFDNR);

/* Links of appointments of the second calendar. */
CREATE TABLE TERMINEZUORD2 (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  TERMINELFDNR        INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_TERMINEZUORD2_QUELLE ON TERMINEZUORD2 (TERMINELFDNR);

/* Links of contact history entries. */
CREATE TABLE KONTAKTEZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  KONTAKTELFDNR       INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_KONTAKTEZUORD_QUELLE ON KONTAKTEZUORD (KONTAKTELFDNR);

/* Links of e-mails. */
CREATE TABLE EMAILSZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  EMAILSLFDNR         INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_EMAILSZUORD_QUELLE ON EMAILSZUORD (EMAILSLFDNR);

/* Links of documents (files). */
CREATE TABLE DOKUMENTEZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  DOKUMENTELFDNR      INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_DOKUMENTEZUORD_QUELLE ON DOKUMENTEZUORD (DOKUMENTELFDNR);

/* Links of text modules. */
CREATE TABLE TEXTEZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  TEXTELFDNR          INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_TEXTEZUORD_QUELLE ON TEXTEZUORD (TEXTELFDNR);

/* Links of projects. */
CREATE TABLE PROJEKTEZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  PROJEKTELFDNR       INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_PROJEKTEZUORD_QUELLE ON PROJEKTEZUORD (PROJEKTELFDNR);

/* Links of document headers (AUFTRAG). */
CREATE TABLE AUFTRAGZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  AUFTRAGLFDNR        INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_AUFTRAGZUORD_QUELLE ON AUFTRAGZUORD (AUFTRAGLFDNR);

/* Links of articles. */
CREATE TABLE ARTIKELZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  ARTIKELLFDNR        INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_ARTIKELZUORD_QUELLE ON ARTIKELZUORD (ARTIKELLFDNR);

/* Links of open items. */
CREATE TABLE OFFPOSZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  OFFPOSLFDNR         INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_OFFPOSZUORD_QUELLE ON OFFPOSZUORD (OFFPOSLFDNR);

/* Links of payments. */
CREATE TABLE UMSATZZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  UMSATZLFDNR         INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_UMSATZZUORD_QUELLE ON UMSATZZUORD (UMSATZLFDNR);

/* Links of advertising campaigns. */
CREATE TABLE WERBEAKTIONENZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  WERBEAKTIONENLFDNR  INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_WERBEAKTIONENZUORD_QUELLE ON WERBEAKTIONENZUORD (WERBEAKTIONENLFDNR);

/* Links of advertising sessions. */
CREATE TABLE WERBESESSIONSZUORD (
  LFDNR               INTEGER NOT NULL PRIMARY KEY,
  WERBESESSIONSLFDNR  INTEGER,
  ZIELLFDNR           INTEGER,
  ZIELTYP             INTEGER,
  MASTER              INTEGER,
  TEXT                VARCHAR(255)
);
CREATE INDEX IDX_WERBESESSIONSZUORD_QUELLE ON WERBESESSIONSZUORD (WERBESESSIONSLFDNR);

/* ==================================================================================================
   Generators
   ================================================================================================== */

/* Keys (LFDNR) of every table. Started far above any number of the old products, so an old number
   written where a key belongs stands out. */
CREATE GENERATOR GEN_LFDNR;
SET GENERATOR GEN_LFDNR TO 1000000;

/* Next numbers the products give to new customers, suppliers, employees and articles. */
CREATE GENERATOR GEN_KUNNR;
CREATE GENERATOR GEN_LFRNR;
CREATE GENERATOR GEN_MABNR;
CREATE GENERATOR GEN_ARTNR;

/* Next numbers of sales documents: offer, order confirmation, delivery note, invoice, cash invoice,
   credit note. */
CREATE GENERATOR GEN_ATRANNR;
CREATE GENERATOR GEN_ATRABNR;
CREATE GENERATOR GEN_ATRLSNR;
CREATE GENERATOR GEN_ATRRGNR;
CREATE GENERATOR GEN_ATRRBNR;
CREATE GENERATOR GEN_ATRGSNR;

/* Next numbers of purchase documents: request, order, goods receipt, cancellation, other. */
CREATE GENERATOR GEN_BSTBANR;
CREATE GENERATOR GEN_BSTBENR;
CREATE GENERATOR GEN_BSTWENR;
CREATE GENERATOR GEN_BSTSTNR;
CREATE GENERATOR GEN_BSTSONR;

SET GENERATOR GEN_KUNNR TO 0;
SET GENERATOR GEN_LFRNR TO 0;
SET GENERATOR GEN_MABNR TO 0;
SET GENERATOR GEN_ARTNR TO 0;
SET GENERATOR GEN_ATRANNR TO 0;
SET GENERATOR GEN_ATRABNR TO 0;
SET GENERATOR GEN_ATRLSNR TO 0;
SET GENERATOR GEN_ATRRGNR TO 0;
SET GENERATOR GEN_ATRRBNR TO 0;
SET GENERATOR GEN_ATRGSNR TO 0;
SET GENERATOR GEN_BSTBANR TO 0;
SET GENERATOR GEN_BSTBENR TO 0;
SET GENERATOR GEN_BSTWENR TO 0;
SET GENERATOR GEN_BSTSTNR TO 0;
SET GENERATOR GEN_BSTSONR TO 0;

/* ==================================================================================================
   Procedures
   ================================================================================================== */

/* Root folder of a mail folder, selectable: always exactly one row.

   The root is the folder that says what kind of mail a folder holds: walking up from the folder, the
   last folder before the shared folders 1 (the tree's root) and 2 ("Private Ordner"). So every folder
   below the inbox 7, however deep, has the root 7, and the system folders 3 to 7 are their own roots;
   so are 1, 2, -1 and any folder at the top of the tree. When a parent is missing (a system folder was
   deleted), the walk stops at the last folder that exists.

   A key without a folder (0 for e-mails whose folder is unknown, or NULL) gives 0. A cycle in the
   parent chain cannot hang the server: after 1000 steps the folder counts as its own root. */
SET TERM ^ ;
CREATE PROCEDURE PRC_MAILBAUM_STAMM (ILFDNR INTEGER)
RETURNS (IPARENTLFDNR INTEGER)
AS
  DECLARE VARIABLE CURRENT_KEY INTEGER;
  DECLARE VARIABLE PARENT_KEY INTEGER;
  DECLARE VARIABLE STEPS INTEGER;
BEGIN
  IPARENTLFDNR = 0;
  IF (NOT EXISTS(SELECT 1 FROM MAILBAUM WHERE LFDNR = :ILFDNR)) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END

  CURRENT_KEY = ILFDNR;
  STEPS = 0;
  WHILE (STEPS < 1000) DO
  BEGIN
    PARENT_KEY = NULL;
    SELECT VATERLFDNR FROM MAILBAUM WHERE LFDNR = :CURRENT_KEY INTO :PARENT_KEY;
    IF (PARENT_KEY IS NULL OR PARENT_KEY IN (1, 2) OR PARENT_KEY = CURRENT_KEY) THEN
      LEAVE;
    IF (NOT EXISTS(SELECT 1 FROM MAILBAUM WHERE LFDNR = :PARENT_KEY)) THEN
      LEAVE;
    CURRENT_KEY = PARENT_KEY;
    STEPS = STEPS + 1;
  END

  IF (STEPS >= 1000) THEN
    IPARENTLFDNR = ILFDNR;
  ELSE
    IPARENTLFDNR = CURRENT_KEY;
  SUSPEND;
END^
SET TERM ; ^

COMMIT;
