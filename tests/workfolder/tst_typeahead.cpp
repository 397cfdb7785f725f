// The folder tree's type-ahead search over the loaded nodes, and the keys that feed it.
#include "workfolder/TypeAhead.h"

#include <QStandardItemModel>
#include <QTest>

namespace {

// Alpha (Docs, Downloads (Dogs), Music), Beta (Data), Delta
struct Tree {
    QStandardItemModel model;
    Tree()
    {
        auto* alpha = new QStandardItem(QStringLiteral("Alpha"));
        alpha->appendRow(new QStandardItem(QStringLiteral("Docs")));
        auto* downloads = new QStandardItem(QStringLiteral("Downloads"));
        downloads->appendRow(new QStandardItem(QStringLiteral("Dogs")));
        alpha->appendRow(downloads);
        alpha->appendRow(new QStandardItem(QStringLiteral("Music")));
        auto* beta = new QStandardItem(QStringLiteral("Beta"));
        beta->appendRow(new QStandardItem(QStringLiteral("Data")));
        model.appendRow(alpha);
        model.appendRow(beta);
        model.appendRow(new QStandardItem(QStringLiteral("Delta")));
    }
    // Returns the first node anywhere in the tree whose text is exactly name, or an invalid index;
    // MatchRecursive lets the search reach nested rows from the first top-level row.
    QModelIndex find(const QString& name) const
    {
        const QModelIndexList hits =
            model.match(model.index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }
};

} // namespace

class TestTypeAhead : public QObject {
    Q_OBJECT

private slots:
    void depthFirstOrderWraps();
    void search_data();
    void search();
    void emptyModel();
    void keys_data();
    void keys();
};

// Children come before the next sibling, and when a branch ends the walk climbs to the parent's
// sibling. After the last node, Delta, it returns to Alpha, which is why nine steps visit Alpha
// twice. An invalid index starts at the first node.
void TestTypeAhead::depthFirstOrderWraps()
{
    Tree tree;
    QStringList visited;
    QModelIndex node = tree.find(QStringLiteral("Alpha"));
    for (int i = 0; i < 9; ++i) {
        visited.append(node.data().toString());
        node = nextDepthFirst(tree.model, node);
    }
    QCOMPARE(visited, (QStringList{"Alpha", "Docs", "Downloads", "Dogs", "Music", "Beta", "Data", "Delta", "Alpha"}));
    QCOMPARE(nextDepthFirst(tree.model, QModelIndex()).data().toString(), QStringLiteral("Alpha"));
}

// The search tests the selection itself first, so a selection that still matches stays. Otherwise
// it walks on in depth-first order, wrapping at the end, and compares prefixes without regard to
// case. From Music with D it passes Beta and stops at Data before reaching Delta. An empty prefix
// matches nothing.
void TestTypeAhead::search_data()
{
    QTest::addColumn<QString>("start"); // "" for no selection
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected"); // "" for no match

    QTest::newRow("DOW from Docs") << "Docs" << "DOW" << "Downloads";
    QTest::newRow("selection that still matches stays") << "Docs" << "DO" << "Docs";
    QTest::newRow("case does not matter") << "Docs" << "dow" << "Downloads";
    QTest::newRow("child before sibling") << "Downloads" << "DOG" << "Dogs";
    QTest::newRow("on to the parent's sibling") << "Music" << "D" << "Data";
    QTest::newRow("wraps to earlier siblings") << "Music" << "DOC" << "Docs";
    QTest::newRow("wraps to the first node") << "Delta" << "AL" << "Alpha";
    QTest::newRow("no selection starts at the first node") << "" << "M" << "Music";
    QTest::newRow("nothing matches") << "Beta" << "ZZ" << "";
    QTest::newRow("empty prefix finds nothing") << "Beta" << "" << "";
}

void TestTypeAhead::search()
{
    QFETCH(QString, start);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    Tree tree;
    // An empty start name stands for no selection and is passed as an invalid index.
    const QModelIndex from = start.isEmpty() ? QModelIndex() : tree.find(start);
    QCOMPARE(findTypeAhead(tree.model, from, prefix).data().toString(), expected);
}

void TestTypeAhead::emptyModel()
{
    // With no nodes, both calls return an invalid index.
    QStandardItemModel empty;
    QVERIFY(!nextDepthFirst(empty, QModelIndex()).isValid());
    QVERIFY(!findTypeAhead(empty, QModelIndex(), QStringLiteral("A")).isValid());
}

// Only letters and digits from the main keyboard add a character, and a letter comes as its
// upper-case key with or without shift. Number-pad digits, space, punctuation, arrows and
// non-ASCII letters add nothing.
void TestTypeAhead::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("added");

    QTest::newRow("letter") << int(Qt::Key_D) << Qt::KeyboardModifiers() << "D";
    QTest::newRow("letter with shift") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "Z";
    QTest::newRow("first letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << "A";
    QTest::newRow("digit") << int(Qt::Key_7) << Qt::KeyboardModifiers() << "7";
    QTest::newRow("zero") << int(Qt::Key_0) << Qt::KeyboardModifiers() << "0";
    QTest::newRow("number pad digit") << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "";
    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << "";
    QTest::newRow("minus") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << "";
    QTest::newRow("arrow") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "";
    QTest::newRow("non-ASCII letter") << int(Qt::Key_Eacute) << Qt::KeyboardModifiers() << "";
}

void TestTypeAhead::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, added);
    const QChar c = typeAheadChar(key, modifiers);
    // A null character means the key adds nothing, and it is compared here as an empty string.
    QCOMPARE(c.isNull() ? QString() : QString(c), added);
}

QTEST_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
