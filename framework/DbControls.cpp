/*
 * Binds Qt input widgets to one field of a dataset's current row. DbBinding keeps the dataset and
 * the field name, and connects the dataset's signals so that each control reloads through refresh.
 * refresh copies the row's value into the control. The user's changes are written back through the
 * field's setValue, but only while writable holds. m_loading is raised around each such write so
 * that the signals the write itself causes do not reload the control in the middle of an edit.
 */
#include "DbControls.h"

#include "app/YUDlg.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetError.h"
#include "platform/dataset/TextFold.h"

#include <QKeyEvent>

#include <QKeyEvent>
#include <QTimer>

namespace velmora {

data::Field *DbBinding::field() const
{
    // Looked up by name on each call; null without a dataset or when the dataset has no such
    // field.
    return m_dataset ? m_dataset->findField(m_fieldName) : nullptr;
}

bool DbBinding::writable() const
{
    // The field is written only while the dataset is in an editing state and the field exists.
    return m_dataset && m_dataset->isEditing() && field();
}

void DbBinding::bind(QObject *control, data::Dataset *dataset, const QString &fieldName)
{
    // Removes every connection from the old dataset to this control, so rebinding never doubles
    // the reloads.
    if (m_dataset)
        QObject::disconnect(m_dataset, nullptr, control, nullptr);
    m_dataset = dataset;
    m_fieldName = fieldName;
    if (!dataset)
        return;
    // Skipped while this control is writing its own value, so the echo of that write does not
    // reset the text under the cursor.
    const auto reload = [this] {
        if (!m_loading)
            refresh();
    };
    QObject::connect(dataset, &data::Dataset::reset, control, reload);
    QObject::connect(dataset, &data::Dataset::currentChanged, control, reload);
    QObject::connect(dataset, &data::Dataset::rowChanged, control, reload);
    QObject::connect(dataset, &data::Dataset::stateChanged, control, reload);
    // A keystroke elsewhere changes another column: this control keeps its
    // text, cursor, undo history and scroll position.
    QObject::connect(dataset, &data::Dataset::valueChanged, control, [this, reload](int, int column) {
        // A change to another column of the row is ignored; only this field's column reloads the
        // control.
        if (const data::Field *f = field(); f && f->column() == column)
            reload();
    });
}

TDBEdit::TDBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
    // A key typed at the end of the room is refused as always; a paste cut short is told,
    // once the paste is over.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // m_typing is true only for a typed key. 32767 is the length set when no column length is
        // known, so there is nothing to report then.
        if (m_typing || maxLength() >= 32767)
            return;
        // A zero-delay single shot shows the dialog once the paste has returned to the event loop.
        QTimer::singleShot(0, this, [this] { MessageDialog(cutMessage(maxLength()), mtWarning, mbOK); });
    });
}

QString TDBEdit::cutMessage(int length)
{
    return QStringLiteral("Polje prima najviše %1 znakova: ostatak umetnutog teksta je odsečen.").arg(length);
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    // A key with text, other than the paste shortcut, counts as typing. The flag is true only
    // during the base handler, so a rejection raised by a paste or a drop sees false.
    m_typing = !event->text().isEmpty() && !event->matches(QKeySequence::Paste);
    QLineEdit::keyPressEvent(event);
    m_typing = false;
}

void TDBEdit::setDataField(data::Dataset *dataset, const QString &fieldName)
{
    bind(this, dataset, fieldName);
    refresh();
}

void TDBEdit::refresh()
{
    const data::Field *f = field();
    m_pending = false;
    // Text kinds are edited as their raw string; other types show the field's display text.
    const QString shown = f ? (f->isTextKind() ? f->asString() : f->displayText()) : QString();
    // Text editors take the maximum length of their column, on every backend;
    // a longer value stored before is shown whole, never cut unseen.
    const int length = f && f->column() >= 0 ? m_dataset->columnInfo(f->column()).length : 0;
    // With a column length of 10 and a stored value of 14 characters, the limit becomes 14, so the
    // value is not cut; without a length the limit is 32767.
    setMaxLength(length > 0 ? qMax(length, int(shown.size())) : 32767);
    // The text is set only when it differs, so an unchanged value keeps the cursor and undo
    // history.
    if (shown != text())
        setText(shown);
    setReadOnly(!m_dataset || !m_dataset->isEditing());
}

void TDBEdit::edited(const QString &typed)
{
    QString text = typed;
    // Setting the upper-cased text would move the cursor to the end, so it is put back: typing
    // "ab" with the cursor at 2 leaves it at 2 in "AB".
    if (m_upper && text != text.toUpper()) {
        const int cursor = cursorPosition();
        text = text.toUpper();
        setText(text);
        setCursorPosition(cursor);
    }
    // When not writable, the upper-cased text stays in the control but nothing reaches the
    // dataset.
    if (!writable())
        return;
    data::Field *f = field();
    m_loading = true;
    try {
        // An empty text becomes NULL for non-text fields, such as a cleared number; text fields
        // store the empty string.
        f->setValue(text.isEmpty() && !f->isTextKind() ? QVariant() : QVariant(text));
        m_pending = false;
    } catch (const data::DatasetError &) {
        m_pending = true; // not a value yet: checked when the field is left
    }
    m_loading = false;
}

void TDBEdit::commit()
{
    // Nothing is written unless edited left text that the field refused.
    if (!m_pending || !writable())
        return;
    m_loading = true;
    try {
        // The raw text is passed as it stands, also when empty; a refusal propagates to the
        // caller.
        field()->setValue(text());
        m_pending = false;
    } catch (...) {
        // The flag is lowered before rethrowing, so later reloads of this control are not blocked.
        m_loading = false;
        throw;
    }
    m_loading = false;
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first, so focus-out handling is finished before any dialog opens.
    QLineEdit::focusOutEvent(event);
    if (!m_pending || !writable())
        return;
    try {
        commit();
    } catch (const data::DatasetError &error) {
        MessageDialog(error.message(), mtWarning, mbOK);
        // Focus returns to the control for correction; m_pending stays set, so the next focus-out
        // tries again.
        setFocus();
    }
}

TDBMemo::TDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Tab goes on to the next field, as through the anamnesis texts; Enter makes a new line.
    setTabChangesFocus(true);
    // Each change writes the whole text. m_loading blocks both the dataset's echo and the
    // textChanged raised by setPlainText in refresh.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || !writable())
            return;
        m_loading = true;
        field()->setValue(toPlainText());
        m_loading = false;
    });
}

void TDBMemo::setDataField(data::Dataset *dataset, const QString &fieldName)
{
    bind(this, dataset, fieldName);
    refresh();
}

void TDBMemo::refresh()
{
    const data::Field *f = field();
    const QString shown = f ? f->asString() : QString();
    if (shown != toPlainText()) {
        m_loading = true;
        setPlainText(shown);
        m_loading = false;
    }
    setReadOnly(!m_dataset || !m_dataset->isEditing());
}

TDBCheckBox::TDBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    // Tristate lets the partial state stand for NULL.
    setTristate(true);
}

void TDBCheckBox::setDataField(data::Dataset *dataset, const QString &fieldName)
{
    bind(this, dataset, fieldName);
    refresh();
}

void TDBCheckBox::refresh()
{
    const data::Field *f = field();
    // No field, or a NULL value, shows as partially checked; otherwise asBoolean decides.
    setCheckState(!f || f->isNull() ? Qt::PartiallyChecked : f->asBoolean() ? Qt::Checked : Qt::Unchecked);
}

void TDBCheckBox::nextCheckState()
{
    if (!writable())
        return;
    // A click never leads to the partial state: from NULL or unchecked it goes to checked, from
    // checked to unchecked. When not writable, nothing changes.
    const bool yes = checkState() != Qt::Checked;
    setCheckState(yes ? Qt::Checked : Qt::Unchecked);
    m_loading = true;
    // The flag is stored as 1 or 0.
    field()->setValue(yes ? 1 : 0);
    m_loading = false;
}

TDBComboBox::TDBComboBox(const QStringList &items, QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false); // only the items can be chosen; a typed letter picks one
    addItems(items);
    // Nothing is selected until refresh shows the field's value.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // activated is raised for the user's choice and by keyPressEvent, not by setCurrentIndex
        // in refresh, so only a real pick writes.
        if (!writable() || index < 0)
            return;
        m_loading = true;
        field()->setValue(itemText(index));
        m_loading = false;
    });
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Qt's own prefix search runs first. Only when it finds nothing is each item compared through
    // data::loose, and the first match wins.
    if (!typed.isEmpty() && typed.at(0).isLetter() && findText(typed, Qt::MatchStartsWith) < 0) {
        const std::string key = data::loose(typed.toStdString());
        for (int i = 0; i < count(); ++i) {
            // rfind with position 0 is a starts-with test.
            if (data::loose(itemText(i).toStdString()).rfind(key, 0) == 0) {
                setCurrentIndex(i);
                // activated is raised by hand so the pick is written, as with a mouse choice.
                emit activated(i);
                return;
            }
        }
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::setDataField(data::Dataset *dataset, const QString &fieldName)
{
    bind(this, dataset, fieldName);
    refresh();
}

void TDBComboBox::removeStoredOnly()
{
    if (m_storedOnly >= 0) {
        // The index is cleared before removal, so the item is never removed twice.
        const int stored = m_storedOnly;
        m_storedOnly = -1;
        removeItem(stored);
    }
}

void TDBComboBox::refresh()
{
    const data::Field *f = field();
    const QString value = f && !f->isNull() ? f->asString() : QString();
    removeStoredOnly();
    // Exact, case-sensitive match; an empty or NULL value selects nothing.
    int index = value.isEmpty() ? -1 : findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !value.isEmpty()) {
        // A value stored before is shown as it is, never silently changed.
        addItem(value);
        // With items "M" and "Ž" and a stored "X", "X" is appended at index 2 and remembered, so
        // the next refresh removes it.
        m_storedOnly = index = count() - 1;
    }
    setCurrentIndex(index);
}

} // namespace velmora
