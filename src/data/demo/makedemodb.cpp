// Writes the demo database: a small sales schema (customers, products, orders and their items) with a
// few thousand rows of Portuguese names, places and dates. The output is the same on every run and
// every machine (a fixed seed and a generator whose sequence the C++ standard fixes), so builds and
// the reports made against it can be compared.
//
//     tessary_make_demo_db <database file> <repository script> <report file>...
//
// The repository script creates the tables of reports kept in the database (C_MODULOS, C_ROTINAS);
// each report file given becomes a row of the module "Vendas", described by its file name.
//
// The file is written beside its final name and renamed over it only once complete, so an interrupted
// build never leaves a half-written database behind.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Customer codes run from 1 to 400. Orders pick their customer from the same range, so every
// PEDIDOS.CLIENTE names an existing row.
constexpr int customerCount = 400;
// Orders are numbered from 1 to 2000, which is also the PEDIDOS primary key.
constexpr int orderCount = 2000;
// Each order gets between 1 and 6 items, numbered from 1, which keeps the (PEDIDO, ITEM) key
// unique.
constexpr int maxItemsPerOrder = 6;

// Names are picked with Dice::below over the list's size. Editing the list changes which names are
// picked; it does not change how many draws are made.
const QStringList firstNames = {
    QStringLiteral("Ana"),      QStringLiteral("João"),      QStringLiteral("Maria"),    QStringLiteral("José"),
    QStringLiteral("Antônio"),  QStringLiteral("Francisca"), QStringLiteral("Carlos"),   QStringLiteral("Paulo"),
    QStringLiteral("Adriana"),  QStringLiteral("Lucas"),     QStringLiteral("Juliana"),  QStringLiteral("Marcos"),
    QStringLiteral("Márcia"),   QStringLiteral("Luís"),      QStringLiteral("Fernanda"), QStringLiteral("Gabriel"),
    QStringLiteral("Patrícia"), QStringLiteral("Rafael"),    QStringLiteral("Aline"),    QStringLiteral("Pedro"),
    QStringLiteral("Camila"),   QStringLiteral("Sebastião"), QStringLiteral("Letícia"),  QStringLiteral("Raimundo"),
    QStringLiteral("Beatriz"),  QStringLiteral("Conceição"), QStringLiteral("Thiago"),   QStringLiteral("Vitória"),
    QStringLiteral("Otávio"),   QStringLiteral("Luíza"),
};

// The surnames give both the middle and the last name. The last name also goes through asciiFold
// into the e-mail, where "D'Ávila" becomes "davila".
const QStringList surnames = {
    QStringLiteral("Silva"),     QStringLiteral("Santos"),   QStringLiteral("Oliveira"), QStringLiteral("Souza"),
    QStringLiteral("Rodrigues"), QStringLiteral("Ferreira"), QStringLiteral("Alves"),    QStringLiteral("Pereira"),
    QStringLiteral("Lima"),      QStringLiteral("Gomes"),    QStringLiteral("Ribeiro"),  QStringLiteral("Carvalho"),
    QStringLiteral("Araújo"),    QStringLiteral("Melo"),     QStringLiteral("Barbosa"),  QStringLiteral("Conceição"),
    QStringLiteral("Magalhães"), QStringLiteral("Simões"),   QStringLiteral("Brandão"),  QStringLiteral("Guimarães"),
    QStringLiteral("D'Ávila"),   QStringLiteral("Falcão"),
};

// Names are UTF-16 because they carry accented letters. State and area code are plain ASCII, read
// with fromLatin1 and QLatin1String.
struct City {
    const char16_t* name;
    const char* state;
    const char* areaCode;
};

// A customer's city supplies CIDADE, UF and the area code that starts the phone number.
const City cities[] = {
    {u"São Paulo", "SP", "11"}, {u"Campinas", "SP", "19"},       {u"Rio de Janeiro", "RJ", "21"},
    {u"Niterói", "RJ", "21"},   {u"Belo Horizonte", "MG", "31"}, {u"Uberlândia", "MG", "34"},
    {u"Curitiba", "PR", "41"},  {u"Londrina", "PR", "43"},       {u"Florianópolis", "SC", "48"},
    {u"Joinville", "SC", "47"}, {u"Porto Alegre", "RS", "51"},   {u"Salvador", "BA", "71"},
    {u"Recife", "PE", "81"},    {u"Fortaleza", "CE", "85"},      {u"Belém", "PA", "91"},
    {u"Manaus", "AM", "92"},    {u"Goiânia", "GO", "62"},        {u"Brasília", "DF", "61"},
    {u"São Luís", "MA", "98"},  {u"Maceió", "AL", "82"},
};

// basePrice is the middle of the category's price range. Each product scales it by its own factor
// and then by its variant.
struct Category {
    const char16_t* name;
    QStringList products;
    double basePrice;
};

// Every product becomes three rows, one per variant. The variant's index v sets the price
// multiplier 1.0, 1.5 or 2.0.
const QStringList variants = {QStringLiteral("Econômico"), QStringLiteral("Padrão"), QStringLiteral("Premium")};

// Only "ENTREGUE" orders get a delivery date; the other three leave it NULL.
const QStringList situations = {QStringLiteral("ABERTO"), QStringLiteral("FATURADO"), QStringLiteral("ENTREGUE"),
                                QStringLiteral("CANCELADO")};

const QStringList sellers = {QStringLiteral("Roberta Nogueira"), QStringLiteral("Márcio Tavares"),
                             QStringLiteral("Sônia Rezende"), QStringLiteral("Édson Queiroz"),
                             QStringLiteral("Cláudia Peçanha")};

// Uniform enough for demo data, and the same everywhere: std::mt19937's sequence is fixed by the
// standard, while its distributions are not.
class Dice
{
public:
    // The result is in 0..n-1, and n must be at least 1. For example, below(4) gives 0 to 3.
    int below(int n) { return int(m_engine() % quint32(n)); }
    // Both ends are included: between(1000, 9999) is 1000 + below(9000).
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    // Every draw uses exactly one engine output. The order in which Generator draws therefore
    // fixes every value, and adding, removing or reordering a draw changes all the data after it.
    std::mt19937 m_engine{20261213u};
};

QString asciiFold(const QString& text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark. The regex
    // then drops the marks and every other non-ASCII-letter, so "João" gives "joao" and
    // "Conceição" gives "conceicao".
    QString folded = text.normalized(QString::NormalizationForm_D);
    folded.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return folded.toLower();
}

// Builds the schema and then fills it through one Dice. products() returns the prices that
// orders() needs to compute item lines.
class Generator
{
public:
    explicit Generator(QSqlDatabase db) : m_db(std::move(db)) {}

    void run()
    {
        exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(60) NOT NULL, "
                            "CIDADE VARCHAR(40), UF CHAR(2), EMAIL VARCHAR(80), TELEFONE VARCHAR(20), "
                            "DATA_CADASTRO DATE, LIMITE_CREDITO NUMERIC(12,2))"));
        exec(QStringLiteral("CREATE TABLE PRODUTOS (CODIGO INTEGER PRIMARY KEY, DESCRICAO VARCHAR(60) NOT NULL, "
                            "CATEGORIA VARCHAR(30), UNIDADE CHAR(2), PRECO NUMERIC(12,2), ESTOQUE INTEGER)"));
        exec(QStringLiteral("CREATE TABLE PEDIDOS (NUMERO INTEGER PRIMARY KEY, "
                            "CLIENTE INTEGER NOT NULL REFERENCES CLIENTES(CODIGO), DATA_PEDIDO DATE NOT NULL, "
                            "DATA_ENTREGA DATE, SITUACAO VARCHAR(10), VENDEDOR VARCHAR(40), TOTAL NUMERIC(12,2))"));
        exec(QStringLiteral("CREATE TABLE ITENS_PEDIDO (PEDIDO INTEGER NOT NULL REFERENCES PEDIDOS(NUMERO), "
                            "ITEM INTEGER NOT NULL, PRODUTO INTEGER NOT NULL REFERENCES PRODUTOS(CODIGO), "
                            "QUANTIDADE INTEGER, PRECO_UNITARIO NUMERIC(12,2), DESCONTO NUMERIC(5,2), "
                            "TOTAL NUMERIC(12,2), PRIMARY KEY (PEDIDO, ITEM))"));
        exec(QStringLiteral("CREATE INDEX PEDIDOS_CLIENTE ON PEDIDOS (CLIENTE)"));
        exec(QStringLiteral("CREATE INDEX PEDIDOS_DATA ON PEDIDOS (DATA_PEDIDO)"));
        exec(QStringLiteral("CREATE INDEX ITENS_PEDIDO_PRODUTO ON ITENS_PEDIDO (PRODUTO)"));

        // The order customers, products, orders fixes the draw sequence, and orders needs the
        // price list products returns.
        customers();
        const QList<double> prices = products();
        orders(prices);
    }

private:
    void exec(const QString& sql)
    {
        QSqlQuery query(m_db);
        // Any failure ends the process inside fail, so callers never check a result.
        if (!query.exec(sql))
            fail(sql, query.lastError());
    }

    [[noreturn]] static void fail(const QString& what, const QSqlError& error)
    {
        std::fprintf(stderr, "tessary_make_demo_db: %s: %s\n", qPrintable(what), qPrintable(error.text()));
        // The exit happens before main commits, so the half-filled ".part" file is left behind;
        // main deletes it at the start of the next run.
        std::exit(1);
    }

    QSqlQuery prepare(const QString& sql)
    {
        QSqlQuery query(m_db);
        if (!query.prepare(sql))
            fail(sql, query.lastError());
        return query;
    }

    static void insertRow(QSqlQuery& query, const QVariantList& values)
    {
        // Values are bound by position 0..n-1, so the list must follow the "?" order of the
        // prepared statement. A null QVariant binds SQL NULL.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec())
            fail(query.lastQuery(), query.lastError());
    }

    // Two fixed decimals, so 12.5 is stored as the text "12.50".
    static QString money(double value) { return QString::number(value, 'f', 2); }

    void customers()
    {
        QSqlQuery insert = prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate first(2019, 1, 1);
        for (int code = 1; code <= customerCount; ++code) {
            const QString given = firstNames.at(m_dice.below(int(firstNames.size())));
            const QString middle = surnames.at(m_dice.below(int(surnames.size())));
            const QString last = surnames.at(m_dice.below(int(surnames.size())));
            const City& city = cities[m_dice.below(int(std::size(cities)))];
            // The two-argument arg fills %1 and %2, and the second call fills %3 with the code.
            // Given name "João", last name "Silva" and code 7 start the address with
            // "joao.silva7", and the code keeps addresses apart when names repeat.
            const QString email =
                QStringLiteral("%1.%2%3@exemplo.com.br").arg(asciiFold(given), asciiFold(last)).arg(code);
            // Area code "11" with draws 4321 and 56 gives "(11) 94321-0056"; the last group is
            // zero-padded to 4 digits.
            const QString phone = QStringLiteral("(%1) 9%2-%3")
                                      .arg(QLatin1String(city.areaCode))
                                      .arg(m_dice.between(1000, 9999))
                                      .arg(m_dice.between(0, 9999), 4, 10, QLatin1Char('0'));
            // A braced list is evaluated left to right, so the date and credit-limit draws happen
            // in a fixed order. The date falls between 2019-01-01 and 1824 days later. The limit
            // runs from 1000.00 to 20000.00 in steps of 100.
            insertRow(insert, {code, QString(given + QLatin1Char(' ') + middle + QLatin1Char(' ') + last),
                               QString::fromUtf16(city.name), QString::fromLatin1(city.state), email, phone,
                               first.addDays(m_dice.below(5 * 365)).toString(Qt::ISODate),
                               money(m_dice.between(10, 200) * 100.0)});
        }
    }

    QList<double> products()
    {
        // 5 categories × 10 products × 3 variants give 150 products, coded 1 to 150.
        const Category categories[] = {
            {u"Papelaria",
             {QStringLiteral("Caderno universitário"), QStringLiteral("Caneta esferográfica"),
              QStringLiteral("Lápis de cor"), QStringLiteral("Borracha"), QStringLiteral("Grampeador"),
              QStringLiteral("Pasta catálogo"), QStringLiteral("Papel sulfite A4"), QStringLiteral("Marca-texto"),
              QStringLiteral("Régua de 30 cm"), QStringLiteral("Apontador")},
             4.5},
            {u"Informática",
             {QStringLiteral("Teclado"), QStringLiteral("Mouse óptico"), QStringLiteral("Monitor 24 polegadas"),
              QStringLiteral("Cabo HDMI"), QStringLiteral("Pen drive 64 GB"), QStringLiteral("Roteador"),
              QStringLiteral("Webcam"), QStringLiteral("Fone de ouvido"), QStringLiteral("Impressora a jato de tinta"),
              QStringLiteral("Estabilizador")},
             89.9},
            {u"Limpeza",
             {QStringLiteral("Detergente"), QStringLiteral("Água sanitária"), QStringLiteral("Sabão em pó"),
              QStringLiteral("Desinfetante"), QStringLiteral("Esponja"), QStringLiteral("Pano de chão"),
              QStringLiteral("Saco de lixo"), QStringLiteral("Álcool em gel"), QStringLiteral("Vassoura"),
              QStringLiteral("Rodo")},
             7.9},
            {u"Alimentos",
             {QStringLiteral("Café torrado"), QStringLiteral("Açúcar cristal"), QStringLiteral("Arroz tipo 1"),
              QStringLiteral("Feijão carioca"), QStringLiteral("Biscoito de polvilho"), QStringLiteral("Pão de queijo"),
              QStringLiteral("Goiabada"), QStringLiteral("Farinha de mandioca"), QStringLiteral("Doce de leite"),
              QStringLiteral("Erva-mate")},
             12.5},
            {u"Móveis",
             {QStringLiteral("Cadeira giratória"), QStringLiteral("Mesa de escritório"),
              QStringLiteral("Armário de aço"), QStringLiteral("Estante"), QStringLiteral("Gaveteiro"),
              QStringLiteral("Poltrona"), QStringLiteral("Balcão"), QStringLiteral("Banqueta"),
              QStringLiteral("Mesa de reunião"), QStringLiteral("Arquivo de pastas")},
             420.0},
        };
        const char* units[] = {"UN", "CX", "PC", "KG"};
        QSqlQuery insert = prepare(QStringLiteral("INSERT INTO PRODUTOS VALUES (?, ?, ?, ?, ?, ?)"));
        // Index 0 is a placeholder, so prices.at(code) gives the price of product code.
        QList<double> prices{0.0}; // codes start at 1
        int code = 0;
        for (const Category& category : categories) {
            for (const QString& product : category.products) {
                // One factor from 0.60 to 1.49 per product, shared by its three variants, so the
                // variants keep their 1 : 1.5 : 2 ratio.
                const double factor = 0.6 + m_dice.below(90) / 100.0;
                for (int v = 0; v < int(variants.size()); ++v) {
                    ++code;
                    // Prices are rounded to cents. For example, Papelaria (4.5) with factor 1.00
                    // and v = 2 gives 4.5 × 1.0 × 2.0 = 9.00.
                    const double price = std::round(category.basePrice * factor * (1.0 + 0.5 * v) * 100.0) / 100.0;
                    prices.append(price);
                    insertRow(insert, {code, QString(product + QStringLiteral(" - ") + variants.at(v)),
                                       QString::fromUtf16(category.name), QString::fromLatin1(units[m_dice.below(4)]),
                                       money(price), m_dice.between(0, 500)});
                }
            }
        }
        return prices;
    }

    void orders(const QList<double>& prices)
    {
        // Each order's item rows are computed first, so its total is known when the order row is
        // inserted. The items are inserted afterwards, once the order they refer to exists.
        QSqlQuery order = prepare(QStringLiteral("INSERT INTO PEDIDOS VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery item = prepare(QStringLiteral("INSERT INTO ITENS_PEDIDO VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const QDate first(2024, 1, 1);
        for (int number = 1; number <= orderCount; ++number) {
            // Order dates fall from 2024-01-01 to 729 days later.
            const QDate date = first.addDays(m_dice.below(2 * 365));
            const QString situation = situations.at(m_dice.below(int(situations.size())));
            const QVariant delivery = situation == QLatin1String("ENTREGUE")
                                          ? QVariant(date.addDays(m_dice.between(1, 20)).toString(Qt::ISODate))
                                          : QVariant();
            const int items = m_dice.between(1, maxItemsPerOrder);
            double total = 0;
            QList<QVariantList> rows;
            for (int i = 1; i <= items; ++i) {
                // The range starts at 1 to skip the placeholder at index 0, giving codes 1 to 150.
                const int product = m_dice.between(1, int(prices.size()) - 1);
                const int quantity = m_dice.between(1, 12);
                // One item in four gets a 5, 10 or 15 percent discount; the rest get 0.
                const double discount = m_dice.below(4) == 0 ? 5.0 * m_dice.between(1, 3) : 0.0;
                // The line is price × quantity × (100 − discount), rounded to whole cents and then
                // divided by 100. At 9.00, 3 units and a 10% discount, round(2430) / 100 gives
                // 24.30.
                const double line = std::round(prices.at(product) * quantity * (100.0 - discount)) / 100.0;
                // The total adds the already rounded lines, so it equals the sum of the item TOTAL
                // values.
                total += line;
                rows.append({number, i, product, quantity, money(prices.at(product)), money(discount), money(line)});
            }
            // The customer and seller are drawn after the items, a step in the fixed draw
            // sequence.
            insertRow(order, {number, m_dice.between(1, customerCount), date.toString(Qt::ISODate), delivery, situation,
                              sellers.at(m_dice.below(int(sellers.size()))), money(total)});
            for (const QVariantList& row : rows)
                insertRow(item, row);
        }
    }

    QSqlDatabase m_db;
    // One Dice serves the whole run, so customers, products and orders continue the same sequence.
    Dice m_dice;
};

// The repository's tables from their creation script (statements end with ";" at the end of a
// line, "--" starts a comment), and one row per report file.
bool fillRepository(QSqlDatabase& db, const QString& scriptPath, const QStringList& reports)
{
    QFile script(scriptPath);
    // Every failure prints a message and returns false. main then exits without committing.
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "tessary_make_demo_db: cannot read %s\n", qPrintable(scriptPath));
        return false;
    }
    QString statement;
    QStringList statements;
    // Text after "--" is dropped, and the remaining lines are joined with spaces. A statement
    // closes only when a line ends with ";", so a ";" inside a line does not split it, and text
    // left after the last ";" is never run.
    for (const QString& raw : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.section(QStringLiteral("--"), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        statement += line + QLatin1Char(' ');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << statement.trimmed();
            statement.clear();
        }
    }
    // The lambda prepares, binds positionally and executes. On failure it prints the database's
    // error and returns false, and the caller stops at once.
    const auto run = [&db](const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query(db);
        bool ok = query.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!ok || !query.exec()) {
            std::fprintf(stderr, "tessary_make_demo_db: %s: %s\n", qPrintable(sql),
                         qPrintable(query.lastError().text()));
            return false;
        }
        return true;
    };
    for (const QString& sql : statements) {
        if (!run(sql))
            return false;
    }
    // The two modules are inserted in this order: first Cadastros, then Vendas.
    for (const char* module : {"Cadastros", "Vendas"}) {
        if (!run(QStringLiteral("INSERT INTO C_MODULOS (NOME) VALUES (?)"), {QString::fromLatin1(module)}))
            return false;
    }
    // order numbers the reports from 1. It gives the zero-padded CODIGO (the third report is
    // "003") and ORDEM_IMPLANTACAO.
    int order = 1;
    for (const QString& report : reports) {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tessary_make_demo_db: cannot read %s\n", qPrintable(report));
            return false;
        }
        // DESCRICAO drops only the last suffix, so "a.b.rep" is described as "a.b". SOURCE is the
        // file's raw bytes.
        const QVariantList row = {QStringLiteral("VEN"),
                                  QStringLiteral("%1").arg(order, 3, 10, QLatin1Char('0')),
                                  QFileInfo(report).completeBaseName(),
                                  QStringLiteral("RELATORIO"),
                                  QStringLiteral("Vendas"),
                                  order,
                                  QStringLiteral("N"),
                                  file.readAll()};
        if (!run(QStringLiteral("INSERT INTO C_ROTINAS (CODIGO_MODULO, CODIGO, DESCRICAO, TIPO, NOME, "
                                "ORDEM_IMPLANTACAO, NAO_VISIVEL, SOURCE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 row))
            return false;
        ++order;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Fewer than two arguments exit with 2. Zero report files are allowed and give no C_ROTINAS
    // rows.
    if (argc < 3) {
        std::fprintf(stderr, "usage: tessary_make_demo_db <database file> <repository script> <report file>...\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QString repositoryScript = QString::fromLocal8Bit(argv[2]);
    QStringList reports;
    for (int i = 3; i < argc; ++i)
        reports << QString::fromLocal8Bit(argv[i]);
    const QString partial = target + QStringLiteral(".part");
    // A partial file left by an earlier failure is removed first; otherwise the new run would open
    // it and its CREATE TABLE statements would fail.
    QFile::remove(partial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(partial);
        if (!db.open()) {
            std::fprintf(stderr, "tessary_make_demo_db: %s: %s\n", qPrintable(partial),
                         qPrintable(db.lastError().text()));
            return 1;
        }
        // Everything goes into one transaction, so thousands of inserts reach the file in a single
        // commit.
        db.transaction();
        Generator(db).run();
        if (!fillRepository(db, repositoryScript, reports))
            return 1;
        if (!db.commit()) {
            std::fprintf(stderr, "tessary_make_demo_db: %s: %s\n", qPrintable(partial),
                         qPrintable(db.lastError().text()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "tessary_make_demo_db: cannot rename %s to %s\n", qPrintable(partial), qPrintable(target));
        return 1;
    }
    return 0;
}
