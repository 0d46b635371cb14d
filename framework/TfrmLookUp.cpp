#include "TfrmLookUp.h"

#include "DbControls.h"
#include "DbRoutines.h"
#include "LookupListModel.h"
#include "TcData.h"
#include "app/ErrorHandler.h"
#include "app/Globals.h"
#include "app/YUDlg.h"
#include "platform/dataset/Dataset.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

namespace velmora {
namespace {

// The program's keys are whole numbers: any other code names no row, and is
// never sent as SQL.
bool isCode(const QString &code)
{
    bool ok = false;
    code.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TfrmLookUp::TfrmLookUp(QWidget *parent, const QString &name)
    : QWidget(parent)
    , m_model(new LookupListModel(this))
{
    setObjectName(name);
    setMinimumSize(326, 22);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    dbLookField = new TDBEdit(this);
    dbLookField->setObjectName(QStringLiteral("dbLookField"));
    dbLookField->setFixedWidth(55);
    cbLookBox = new QComboBox(this);
    cbLookBox->setObjectName(QStringLiteral("cbLookBox"));
    cbLookBox->setMinimumWidth(249);
    cbLookBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sized by its own width, not by measuring every entry of a large catalogue.
    cbLookBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbLookBox->setMinimumContentsLength(20);
    cbLookBox->setMaxVisibleItems(20);
    markRequired(false);
    cbLookBox->setModel(m_model);
    // The entry's text before the list is read looks as the entry itself does.
    QPalette palette = cbLookBox->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    cbLookBox->setPalette(palette);
    if (auto *view = qobject_cast<QListView *>(cbLookBox->view()))
        view->setUniformItemSizes(true);
    sbLook = new QToolButton(this);
    sbLook->setObjectName(QStringLiteral("sbLook"));
    sbLook->setFixedSize(20, 21);
    sbLook->setAutoRaise(true);
    sbLook->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    sbLook->setToolTip(QStringLiteral("Poziv kataloga"));
    sbLook->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(dbLookField);
    layout->addWidget(cbLookBox, 1);
    layout->addWidget(sbLook);
    connect(sbLook, &QToolButton::clicked, this, guarded(this, [this] { sbLookClick(); }));
    dbLookField->installEventFilter(this);
    cbLookBox->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, guarded(this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); }));
    // The list box picks its first entry when its list is reloaded: it shows the
    // entry it showed before, or none.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_reloading = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_reloading = false;
        showEntry(m_shownKey, m_shownText);
    });
    connect(cbLookBox, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row < 0 || m_reloading)
            return;
        m_shownKey = m_model->index(row).data(LookupListModel::KeyRole);
        m_shownText = m_model->index(row).data(LookupListModel::FirstColumnRole).toString();
        cbLookBox->setPlaceholderText(QString());
    });
}

void TfrmLookUp::Configure(const QString &keyField, const QString &displayField, PickerFactory pickerClass, const QString &tableName)
{
    KeyField = keyField;
    DisplayField = displayField;
    PickerClass = std::move(pickerClass);
    TableName = tableName;
}

void TfrmLookUp::setDataField(data::Dataset *dataset, const QString &fieldName)
{
    dbLookField->setDataField(dataset, fieldName);
}

void TfrmLookUp::setList(data::Dataset *list, const QString &keyField, const QStringList &listFields, int tag)
{
    m_listFields = listFields;
    m_listTag = tag;
    m_model->setSource(list, keyField, listFields);
}

data::Dataset *TfrmLookUp::editedDataset() const
{
    return dbLookField->dataset();
}

QString TfrmLookUp::editedField() const
{
    return dbLookField->fieldName();
}

bool TfrmLookUp::editing() const
{
    return editedDataset() && editedDataset()->isEditing();
}

void TfrmLookUp::openList()
{
    // The catalogue is read when the list box is first used, so a dialog
    // over a catalogue of thousands of rows opens as fast as any other; until
    // then the box shows the text of the row its code names.
    m_listWanted = true;
}

void TfrmLookUp::ensureList()
{
    if (data::Dataset *list = m_model->dataset(); m_listWanted && list && !list->active())
        list->open();
}

void TfrmLookUp::closeList()
{
    m_listWanted = false;
    if (data::Dataset *list = m_model->dataset())
        list->close();
}

void TfrmLookUp::markRequired(bool required)
{
    const QString yellow = required ? QStringLiteral(" background-color: rgb(255, 255, 0);") : QString();
    dbLookField->setStyleSheet(required ? QStringLiteral("background-color: rgb(255, 255, 0);") : QString());
    // A drop-down list below the box: the style's menu-like popup measures
    // every entry of the catalogue before it opens.
    cbLookBox->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0;%1 }").arg(yellow));
}

void TfrmLookUp::clearEntry()
{
    showEntry(QVariant());
}

void TfrmLookUp::showEntry(const QVariant &key, const QString &text)
{
    // A row the list does not hold, or a list not read yet, shows by its text.
    const int row = key.isValid() ? m_model->rowOfKey(key) : -1;
    m_shownKey = key.isValid() ? key : QVariant();
    m_shownText = key.isValid() ? text : QString();
    cbLookBox->setPlaceholderText(row >= 0 ? QString() : m_shownText);
    cbLookBox->setCurrentIndex(row);
}

QVariant TfrmLookUp::listValue() const
{
    if (cbLookBox->currentIndex() >= 0)
        return cbLookBox->currentData(LookupListModel::KeyRole);
    return m_shownText.isEmpty() ? QVariant() : m_shownKey;
}

QString TfrmLookUp::listText() const
{
    if (cbLookBox->currentIndex() >= 0)
        return cbLookBox->currentData(LookupListModel::FirstColumnRole).toString();
    return m_shownText;
}

void TfrmLookUp::setEdited(const QVariant &value)
{
    if (data::Field *field = dbLookField->field(); field && editing())
        field->setValue(value);
}

void TfrmLookUp::Puni(const QString &code)
{
    // SELECT key, display FROM table WHERE key = code: the code is bound, never SQL.
    const QVariantList row = isCode(code) ? SelectRow(KeyField + QStringLiteral(", ") + DisplayField, TableName,
                                                      KeyField + QStringLiteral("=?"), {code.trimmed().toLongLong()})
                                          : QVariantList();
    if (row.isEmpty()) {
        showEntry(QVariant());
        return;
    }
    showEntry(row.value(0), row.value(1).toString());
    setEdited(code.isEmpty() ? QVariant() : QVariant(code.trimmed()));
}

void TfrmLookUp::dbLookFieldExit()
{
    if (!editing())
        return;
    try {
        dbLookField->commit();
    } catch (const std::exception &) {
        // a code that is no number is refused below
    }
    if (!dbLookField->text().isEmpty())
        Puni(dbLookField->text());
    else
        showEntry(QVariant());
}

void TfrmLookUp::cbLookBoxExit()
{
    const QVariant value = listValue();
    if (!value.isValid() || !editing())
        return;
    setEdited(value);
    dbLookField->refresh();
}

void TfrmLookUp::FrameExit()
{
    if (!editing())
        return;
    if (dbLookField->text().trimmed().isEmpty()) {
        setEdited(QVariant());
        return;
    }
    if (acceptTypedCode()) {
        setEdited(listValue().isValid() ? listValue() : QVariant());
        dbLookField->refresh();
        return;
    }
    dbLookField->setFocus();
}

bool TfrmLookUp::acceptTypedCode()
{
    if (!editing())
        return true;
    const QString code = dbLookField->text().trimmed();
    if (code.isEmpty() || (isCode(code) && RowExists(KeyField, TableName, KeyField + QStringLiteral("=?"), {code.toLongLong()})))
        return true;
    // Emptied before the message takes the focus, so that leaving the frame
    // for the message does not say it a second time.
    setEdited(QVariant());
    dbLookField->clear();
    showEntry(QVariant());
    MessageDialog(QStringLiteral("Podatak ne postoji u traženom katalogu !!!"), mtWarning, mbOK);
    return false;
}

void TfrmLookUp::sbLookClick()
{
    // What the picker is to open on, read before the picker reads its catalogue again.
    QString locateField;
    QVariant lastKey;
    if (cbLookBox->hasFocus()) {
        locateField = m_listFields.value(0, DisplayField);
        if (!listText().isEmpty())
            TypedText = listText();
        lastKey = TypedText.isEmpty() ? QVariant() : QVariant(TypedText);
    } else {
        lastKey = dbLookField->text().isEmpty() ? QVariant() : QVariant(dbLookField->text());
    }
    std::unique_ptr<TcData> picker = PickerClass ? PickerClass() : nullptr;
    if (!picker) {
        QMessageBox::critical(window(), QStringLiteral("Pregled"),
                              QStringLiteral("Nije pridružena forma za pregled !!!\nObratite se proizvodjačima programa."));
        return;
    }
    TcData::LookupLocateField = locateField;
    Globals.LastKey = lastKey;
    picker->LookupMode = true;
    picker->exec();
    picker->LookupMode = false;
    picker.reset();
    if (!Globals.LastKey.isValid() || Globals.LastKey.isNull()) {
        showEntry(QVariant());
        return;
    }
    Puni(Globals.LastKey.toString());
    dbLookField->refresh();
}

void TfrmLookUp::focusChanged(QWidget *old, QWidget *now)
{
    const bool wasInside = old && isAncestorOf(old);
    const bool isInside = now && isAncestorOf(now);
    if (now == cbLookBox && old != cbLookBox)
        TypedText.clear();
    if (old == dbLookField && now != dbLookField)
        dbLookFieldExit();
    if (old == cbLookBox && now != cbLookBox)
        cbLookBoxExit();
    if (wasInside && !isInside)
        FrameExit();
}

bool TfrmLookUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbLookBox && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        try {
            ensureList();
        } catch (const std::exception &error) {
            reportError(error, this);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == cbLookBox) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A space belongs to the name being typed ("Dr P"), not to opening
        // the list, which F4 and Alt+Down do.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
            QCoreApplication::sendEvent(cbLookBox, &typed);
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            TypedText += key->text();
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2 && sbLook->isVisible()) {
        try {
            sbLookClick();
        } catch (const std::exception &error) {
            reportError(error, this);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
