#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Where registry-editor texts land: keys under the seven root names, each holding typed values.
// Results are the Windows error numbers the importer reports (0 success, 2 not found, 5 access
// denied, 87 invalid parameter). Key paths use "\" between their parts; key and value names
// compare without regard to case, as in the registry.
class RegistryStore
{
public:
    enum Result { Success = 0, NotFound = 2, AccessDenied = 5, InvalidFormat = 11, InvalidParameter = 87 };
    enum ValueType : quint32 { String = 1, ExpandString = 2, Binary = 3, DWord = 4, MultiString = 7 };

    struct Value
    {
        QString name; // empty: the key's default value
        quint32 type = String;
        QByteArray data;
        // The text of a string value, without its terminating zero.
        QString text() const;
        // A string value's bytes: the text in UTF-8 followed by one zero.
        static QByteArray stringData(const QString &text);
    };
    struct Key
    {
        QString path; // as first written
        QList<Value> values;
        const Value *value(const QString &name) const;
    };

    virtual ~RegistryStore() = default;

    // An empty path is the root itself.
    virtual int CreateKey(const QString &root, const QString &path);
    virtual int SetValue(const QString &root, const QString &path, const Value &value);
    virtual int DeleteValue(const QString &root, const QString &path, const QString &name);
    // The key and every key below it; NotFound when the key is not there.
    virtual int DeleteTree(const QString &root, const QString &path);

    const Key *FindKey(const QString &root, const QString &path) const;
    // Keys of the root in path order.
    QList<Key> Keys(const QString &root) const;
    QStringList Roots() const;

    // A root that refuses changes with AccessDenied (as a user's store refuses the machine's keys).
    void SetReadOnly(const QString &root, bool readOnly = true);

    // A text as a registry-editor string: in double quotes, backslashes and quotes escaped.
    static QString QuotedText(const QString &text);

    // The whole store as registry-editor text.
    QString ExportText() const;

    // The store the program's imports go to: a file store in the user's configuration folder
    // until one is installed (not owned; nullptr restores the default).
    static RegistryStore &instance();
    static void install(RegistryStore *store);

protected:
    // Called after every change; its result is the change's (a store that cannot keep it fails).
    virtual int changed(const QString &root)
    {
        Q_UNUSED(root)
        return Success;
    }
    void replaceRoot(const QString &root, const QMap<QString, Key> &keys);

private:
    static QString folded(const QString &text) { return text.toCaseFolded(); }
    Key &keyAt(const QString &root, const QString &path);

    QMap<QString, QMap<QString, Key>> m_roots; // root upper-cased -> folded path -> key
    QStringList m_readOnly;
};
