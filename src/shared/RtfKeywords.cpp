/*
 * Filters RTF text by a fixed list of control words. The text is cut at its backslashes, and the
 * lower-case letters that begin each piece decide whether the piece is kept whole or reduced to a
 * few characters. The word set behind this is also what the single-word test consults.
 */
#include "RtfKeywords.h"

#include <QSet>
#include <QStringList>

namespace TovrinCommonShare {

namespace {

// Kept exactly as the system has always listed them, "I" in capitals included.
const char *const keywordLists[] = {
    ";ansi;b;bin;blue;bullet;cb;cell;cf;colortbl;cpg;deff;deflang;deftab;deleted;dibitmap;dn;dy;emdash;"
    "endash;f;fbidi;fchars;fcharset;fdecor;fi;field;fldinst;fldrslt;fmodern;fname;fnil;fontemb;fontfile;"
    "fonttbl;footer;footerf;footerl;footerr;footnote;",
    ";fprq;froman;fs;fscript;fswiss;ftech;ftncn;ftnsep;ftnsepc;green;header;headerf;headerl;headerr;"
    "horzdoc;hr;I;info;inttbl;lang;lchars;ldblquote;li;line;lquote;ltrch;ltrdoc;ltrmark;ltrpar;mac;"
    "macpict;margl;marglsxn;margr;margrsxn;min;mo;nocwrap;",
    ";nowwrap;objautlink;objclass;objcropb;objcropl;objcropr;objcropt;objdata;objectobjemb;objh;objicemb;"
    "objlink;objname;objpub;objscalex;objscaley;objsetsize;objsub;objw;par;pard;pc;pca;piccropb;picropl;"
    "picropr;picropt;pich;pichgoal;nooverflow;nosupersub;",
    ";pict;picw;picwgoal;plain;pmmetafile;pn;pnindent;pnlvlblt;pntext;pntxtb;protect;qc;ql;qr;rdblquote;"
    "red;result;revauth;revised;ri;row;rquote;rtf;rtlch;rtldoc;rtlmark;rtlpar;sec;sect;sectd;strike;"
    "stylesheet;sub;super;tab;tdash;uldashd;picscalex;picscaley;",
    ";uldashdd;uldb;u;uld;ulb;tc;tx;ulnone;ulth;ulw;ullhair;ulwave;up;v;vertdoc;wbitmap;wbmbitspixel;"
    "wbmplanes;wbmwidthbytes;wmetafile;xe;yr;zwj;zwnj;",
};

bool isLowerAsciiLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isKeptCharacter(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('{') || c == QLatin1Char('}');
}

} // namespace

// The lists' words, read once; a word is looked up lower-cased, so "I" is never found.
const QSet<QString> &keywords()
{
    // The set is built on the first call and shared by later ones. Empty parts are skipped, so the
    // empty word is not in it and an escaped brace is not taken for a keyword.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const char *list : keywordLists)
            for (const QString &word : QString::fromLatin1(list).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                all.insert(word);
        return all;
    }();
    return words;
}

bool IsRTFKeyword(const QString &word)
{
    return keywords().contains(word.toLower());
}

QString RTFToPlainText(const QString &text)
{
    const QChar backslash(QLatin1Char('\\'));
    QString result;
    result.reserve(text.size());
    // Every field between backslashes, also the empty one before a leading control word.
    for (const QStringView segment : QStringView(text).split(backslash)) {
        qsizetype letters = 0;
        while (letters < segment.size() && isLowerAsciiLetter(segment.at(letters)))
            ++letters;
        // An empty piece ends here too, so segment.at(letters) below stays in range.
        if (letters == segment.size())
            continue; // a bare control word adds nothing
        // The letters counted are already lower case, so no conversion is needed: "fs24 Hello" is
        // looked up as "fs" and kept whole.
        if (keywords().contains(segment.left(letters).toString())) {
            result += backslash;
            result += segment;
            continue;
        }
        // The character that ended the word is kept whatever it is, and after it only braces and
        // line breaks: an unlisted "foo12{x}" leaves "1{}".
        result += segment.at(letters);
        for (qsizetype j = letters + 1; j < segment.size(); ++j)
            if (isKeptCharacter(segment.at(j)))
                result += segment.at(j);
    }
    return result;
}

} // namespace TovrinCommonShare
