#pragma once
#include <QString>

// The one way request bodies are built: a JSON object with its fields in the order they are added,
// written without blanks. String values are escaped (quote, backslash, control characters) and
// carriage returns dropped, so the service receives exactly the text the member typed with LF line
// ends; for ordinary values the bytes equal the fixed templates the service expects.
//   JsonBody().str("orgname", org).str("reposname", repo).bare("isadmin", "1").text()
class JsonBody {
public:
    // A quoted string value.
    JsonBody& str(const QString& key, const QString& value);
    // A bare literal, put in as it stands: flags and numbers ("0", "1", "true", "false").
    JsonBody& bare(const QString& key, const QString& literal);
    // A nested object.
    JsonBody& obj(const QString& key, const JsonBody& inner);

    [[nodiscard]] QString text() const;
    [[nodiscard]] bool isEmpty() const { return fields_.isEmpty(); }

    // A JSON string literal of `value`: quoted, escaped, carriage returns dropped.
    [[nodiscard]] static QString quoted(const QString& value);

private:
    void add(const QString& key, const QString& valueText);
    QString fields_;
};
