/*
 * Holds the SQL that creates the tables and indexes, fills in the built-in rows and upgrades older
 * files. CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a new column needs both
 * its line in the CREATE statement and an ALTER in COLUMN_MIGRATIONS. The tables must exist before
 * the other scripts run, since those insert into, update or alter them. No foreign keys are
 * declared: columns such as deal_items.deal_id are plain integers, their default 0 matches no
 * automatically assigned id, and deleting a deal leaves its items in place. The fixed-width time
 * text, such as 2024-05-01T08:30:00.123Z, sorts by time.
 */
#include "db/schema.h"

namespace zv::db {

// clang-format off
extern const char SCHEMA_SQL[] = R"sql(
-- Times are UTC ISO-8601 text with milliseconds, made by SQLite itself:
-- one text form that every language reads.

CREATE TABLE IF NOT EXISTS companies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT '',
    name_en TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    address_en TEXT NOT NULL DEFAULT '',
    credit_code TEXT NOT NULL DEFAULT '',
    tel TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    website TEXT NOT NULL DEFAULT '',
    logo_path TEXT NOT NULL DEFAULT '',
    bank_name TEXT NOT NULL DEFAULT '',
    bank_account TEXT NOT NULL DEFAULT '',
    swift TEXT NOT NULL DEFAULT '',
    stamp_path TEXT NOT NULL DEFAULT '',
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    contact TEXT NOT NULL DEFAULT '',
    tel TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    note TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT '',
    spec_model TEXT NOT NULL DEFAULT '',
    hs_code TEXT NOT NULL DEFAULT '',
    unit TEXT NOT NULL DEFAULT '',
    unit_price REAL NOT NULL DEFAULT 0,
    currency TEXT NOT NULL DEFAULT '',
    photo_path TEXT NOT NULL DEFAULT '',
    gross_weight REAL NOT NULL DEFAULT 0,
    net_weight REAL NOT NULL DEFAULT 0,
    volume REAL NOT NULL DEFAULT 0,
    packing TEXT NOT NULL DEFAULT '',
    category_id INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE IF NOT EXISTS deals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL DEFAULT '',
    company_id INTEGER NOT NULL DEFAULT 0,
    customer_id INTEGER NOT NULL DEFAULT 0,
    incoterm TEXT NOT NULL DEFAULT '',
    incoterm_place TEXT NOT NULL DEFAULT '',
    destination TEXT NOT NULL DEFAULT '',
    currency TEXT NOT NULL DEFAULT '',
    payment_terms TEXT NOT NULL DEFAULT '',
    lead_time TEXT NOT NULL DEFAULT '',
    shipment_date TEXT NOT NULL DEFAULT '',
    validity_date TEXT NOT NULL DEFAULT '',
    template_id INTEGER NOT NULL DEFAULT 0,
    language TEXT NOT NULL DEFAULT 'zh-CN',
    status TEXT NOT NULL DEFAULT 'draft',
    -- 报关专用字段（出口货物报关单表头）
    customs_pre_entry_no TEXT NOT NULL DEFAULT '', -- 预录入编号
    customs_no TEXT NOT NULL DEFAULT '', -- 海关编号
    export_date TEXT NOT NULL DEFAULT '', -- 出口日期
    declaration_date TEXT NOT NULL DEFAULT '', -- 申报日期
    record_no TEXT NOT NULL DEFAULT '', -- 备案号
    exit_customs TEXT NOT NULL DEFAULT '', -- 出境关别
    transport_mode TEXT NOT NULL DEFAULT '', -- 运输方式
    transport_tool TEXT NOT NULL DEFAULT '', -- 运输工具名称及航次号
    bill_no TEXT NOT NULL DEFAULT '', -- 提运单号
    supervision_mode TEXT NOT NULL DEFAULT '0110', -- 监管方式
    duty_nature TEXT NOT NULL DEFAULT '', -- 征免性质
    license_no TEXT NOT NULL DEFAULT '', -- 许可证号
    contract_no TEXT NOT NULL DEFAULT '', -- 合同协议号
    trade_country TEXT NOT NULL DEFAULT '', -- 贸易国(地区)
    dest_country TEXT NOT NULL DEFAULT '', -- 运抵国(地区)
    discharge_port TEXT NOT NULL DEFAULT '', -- 指运港
    exit_port TEXT NOT NULL DEFAULT '', -- 离境口岸
    package_type TEXT NOT NULL DEFAULT '', -- 包装种类
    package_count TEXT NOT NULL DEFAULT '', -- 件数
    deal_mode TEXT NOT NULL DEFAULT '', -- 成交方式
    freight TEXT NOT NULL DEFAULT '', -- 运费
    premium TEXT NOT NULL DEFAULT '', -- 保费
    misc_fee TEXT NOT NULL DEFAULT '', -- 杂费
    attach_doc TEXT NOT NULL DEFAULT '', -- 随附单证
    marks TEXT NOT NULL DEFAULT '', -- 标记唛码及备注
    special_relation TEXT NOT NULL DEFAULT '', -- 特殊关系确认
    price_affect TEXT NOT NULL DEFAULT '', -- 价格影响确认
    royalty TEXT NOT NULL DEFAULT '', -- 支付特许权使用费确认
    formula_price TEXT NOT NULL DEFAULT '', -- 公式定价确认
    fixed_price TEXT NOT NULL DEFAULT '', -- 暂定价格确认
    self_declare TEXT NOT NULL DEFAULT '', -- 自报自缴
    declarant TEXT NOT NULL DEFAULT '', -- 申报单位(签章)
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE IF NOT EXISTS deal_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    deal_id INTEGER NOT NULL DEFAULT 0,
    product_id INTEGER NOT NULL DEFAULT 0,
    description TEXT NOT NULL DEFAULT '',
    spec_model TEXT NOT NULL DEFAULT '',
    hs_code TEXT NOT NULL DEFAULT '',
    photo_path TEXT NOT NULL DEFAULT '',
    unit TEXT NOT NULL DEFAULT '',
    qty REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    amount REAL NOT NULL DEFAULT 0,
    gross_weight REAL NOT NULL DEFAULT 0,
    net_weight REAL NOT NULL DEFAULT 0,
    volume REAL NOT NULL DEFAULT 0,
    packing TEXT NOT NULL DEFAULT '',
    -- 报关专用字段（报关单商品表体，逐行不同）
    origin_country TEXT NOT NULL DEFAULT '', -- 原产国(地区)
    dest_country TEXT NOT NULL DEFAULT '', -- 最终目的国(地区)
    source_region TEXT NOT NULL DEFAULT '', -- 境内货源地
    duty_exemption TEXT NOT NULL DEFAULT '', -- 征免
    declare_elements TEXT NOT NULL DEFAULT '', -- 申报要素
    sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS idx_deal_items_deal ON deal_items(deal_id);

CREATE TABLE IF NOT EXISTS documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    deal_id INTEGER NOT NULL DEFAULT 0,
    type TEXT NOT NULL DEFAULT '',
    doc_no TEXT NOT NULL DEFAULT '',
    issue_date TEXT NOT NULL DEFAULT '',
    snapshot_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE INDEX IF NOT EXISTS idx_documents_deal ON documents(deal_id);

CREATE TABLE IF NOT EXISTS seals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    company_id INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    kind TEXT NOT NULL DEFAULT 'other',
    source_path TEXT NOT NULL DEFAULT '',
    image_path TEXT NOT NULL DEFAULT '',
    crop_json TEXT NOT NULL DEFAULT '',
    print_w_mm REAL NOT NULL DEFAULT 40,
    print_h_mm REAL NOT NULL DEFAULT 40,
    enabled INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE IF NOT EXISTS document_seals (
    doc_type TEXT NOT NULL DEFAULT '',
    seal_id INTEGER NOT NULL DEFAULT 0,
    slot TEXT NOT NULL DEFAULT 'bottom_right',
    offset_x_mm REAL NOT NULL DEFAULT 0,
    offset_y_mm REAL NOT NULL DEFAULT 0,
    opacity REAL NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    enabled INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (doc_type, seal_id)
);

CREATE TABLE IF NOT EXISTS sequences (
    type TEXT PRIMARY KEY,
    prefix TEXT NOT NULL DEFAULT '',
    year_month TEXT NOT NULL DEFAULT '',
    next_value INTEGER NOT NULL DEFAULT 1,
    start_value INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT '',
    primary_color TEXT NOT NULL DEFAULT '#2f6bff',
    config_json TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL DEFAULT ''
);

-- Values the user entered, recorded by field_key with how often each was used.
CREATE TABLE IF NOT EXISTS field_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    field_key TEXT NOT NULL,
    value TEXT NOT NULL,
    use_count INTEGER NOT NULL DEFAULT 1,
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    UNIQUE (field_key, value)
);

CREATE INDEX IF NOT EXISTS idx_field_history_lookup ON field_history(field_key, value);
)sql";

// A conflict on the primary key, which is type for sequences and id for templates, makes SQLite
// skip that row alone and go on with the rest. A sequence that has reached next_value 17 therefore
// stays at 17, while a row that was deleted comes back with the values below. start_value is not
// named, so it takes the column's default of 1, and the insert also works on an older table that
// lacks the column. The template ids are written out because TEMPLATE_COLOUR_MIGRATION finds its
// rows by them, and a deal's default template_id of 0 matches none of them.
extern const char BUILT_IN_ROWS[] = R"sql(
-- Built-in rows: INSERT OR IGNORE leaves an existing row with the same key as it is,
-- so the user's changes survive every start.
INSERT OR IGNORE INTO sequences (type, prefix, year_month, next_value) VALUES
    ('QT', 'QT', '', 1),
    ('PI', 'PI', '', 1),
    ('CI', 'CI', '', 1),
    ('SC', 'SC', '', 1),
    ('PL', 'PL', '', 1),
    ('CS', 'CS', '', 1),
    ('CINV', 'CINV', '', 1),
    ('CPL', 'CPL', '', 1),
    ('DECL', 'DECL', '', 1);

INSERT OR IGNORE INTO templates (id, name, primary_color, config_json) VALUES
    (1, '经典蓝', '#c9dcff', '{"header_bg":"#c9dcff","header_text":"#1f2937","accent":"#c9dcff"}'),
    (2, '商务黑', '#d8dde4', '{"header_bg":"#d8dde4","header_text":"#1f2937","accent":"#d8dde4"}'),
    (3, '中国红', '#f6d2cd', '{"header_bg":"#f6d2cd","header_text":"#1f2937","accent":"#f6d2cd"}'),
    (4, '森林绿', '#cbe9d8', '{"header_bg":"#cbe9d8","header_text":"#1f2937","accent":"#cbe9d8"}'),
    (5, '深海蓝', '#c8dce8', '{"header_bg":"#c8dce8","header_text":"#1f2937","accent":"#c8dce8"}'),
    (6, '优雅紫', '#e4d5ec', '{"header_bg":"#e4d5ec","header_text":"#1f2937","accent":"#e4d5ec"}'),
    (7, '暖橙', '#f8dfc8', '{"header_bg":"#f8dfc8","header_text":"#1f2937","accent":"#f8dfc8"}'),
    (8, '石墨灰', '#d6dcdc', '{"header_bg":"#d6dcdc","header_text":"#1f2937","accent":"#d6dcdc"}'),
    (9, '青碧', '#c6e7df', '{"header_bg":"#c6e7df","header_text":"#1f2937","accent":"#c6e7df"}');
)sql";

// Repeats the colours of BUILT_IN_ROWS, so a colour change belongs in both places: made only there
// it would not reach files that already have the row, and made only here the two scripts would
// disagree. An UPDATE whose id is absent changes nothing and is no error, so the rows have to be
// inserted first. Within each row the same colour stands three times, in primary_color and in
// header_bg and accent of the JSON; for id 1 that is #c9dcff. Names are not touched, so a new name
// in BUILT_IN_ROWS shows only in files that lack the row.
extern const char TEMPLATE_COLOUR_MIGRATION[] = R"sql(
-- The nine colour sets are light colours with dark header text, so headers stay readable.
-- Templates are fixed built-in items (the user picks one, never edits it): they are
-- overwritten by id at every start, so a file from an earlier version shows the current colours.
UPDATE templates SET primary_color = '#c9dcff', config_json = '{"header_bg":"#c9dcff","header_text":"#1f2937","accent":"#c9dcff"}' WHERE id = 1;
UPDATE templates SET primary_color = '#d8dde4', config_json = '{"header_bg":"#d8dde4","header_text":"#1f2937","accent":"#d8dde4"}' WHERE id = 2;
UPDATE templates SET primary_color = '#f6d2cd', config_json = '{"header_bg":"#f6d2cd","header_text":"#1f2937","accent":"#f6d2cd"}' WHERE id = 3;
UPDATE templates SET primary_color = '#cbe9d8', config_json = '{"header_bg":"#cbe9d8","header_text":"#1f2937","accent":"#cbe9d8"}' WHERE id = 4;
UPDATE templates SET primary_color = '#c8dce8', config_json = '{"header_bg":"#c8dce8","header_text":"#1f2937","accent":"#c8dce8"}' WHERE id = 5;
UPDATE templates SET primary_color = '#e4d5ec', config_json = '{"header_bg":"#e4d5ec","header_text":"#1f2937","accent":"#e4d5ec"}' WHERE id = 6;
UPDATE templates SET primary_color = '#f8dfc8', config_json = '{"header_bg":"#f8dfc8","header_text":"#1f2937","accent":"#f8dfc8"}' WHERE id = 7;
UPDATE templates SET primary_color = '#d6dcdc', config_json = '{"header_bg":"#d6dcdc","header_text":"#1f2937","accent":"#d6dcdc"}' WHERE id = 8;
UPDATE templates SET primary_color = '#c6e7df', config_json = '{"header_bg":"#c6e7df","header_text":"#1f2937","accent":"#c6e7df"}' WHERE id = 9;
)sql";

// The same four rows also stand in BUILT_IN_ROWS and must keep the same values, as whichever
// statement runs first decides what a file gets. Running both is harmless: the second finds the
// types present and skips them, so counters already in use keep their next_value. Like the
// built-in rows it leaves out start_value, so it does not depend on whether that column has been
// added yet. The two literals join into one statement, and the space that ends the first keeps
// VALUES apart from the list.
extern const char SEQUENCE_SEED[] =
    "INSERT OR IGNORE INTO sequences (type, prefix, year_month, next_value) VALUES "
    "('CS', 'CS', '', 1), ('CINV', 'CINV', '', 1), ('CPL', 'CPL', '', 1), ('DECL', 'DECL', '', 1)";

// Each entry repeats the type and default of its column in SCHEMA_SQL, so a new file and an
// upgraded one give the same values; supervision_mode, for instance, starts as '0110' in both.
// SQLite adds a NOT NULL column only with a non-null default, and it refuses an expression in
// parentheses on a table with rows, so a strftime default like that of created_at cannot be added
// this way. Added columns land at the end of the table, so their order differs between new and
// upgraded files and columns should be read by name. A new entry also needs kColumnMigrationCount
// raised.
extern const std::array<std::string_view, kColumnMigrationCount> COLUMN_MIGRATIONS = {
    "ALTER TABLE sequences ADD COLUMN start_value INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE companies ADD COLUMN name_en TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE companies ADD COLUMN address_en TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE companies ADD COLUMN credit_code TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN customs_pre_entry_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN customs_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN export_date TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN declaration_date TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN record_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN exit_customs TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN transport_mode TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN transport_tool TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN bill_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN supervision_mode TEXT NOT NULL DEFAULT '0110'",
    "ALTER TABLE deals ADD COLUMN duty_nature TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN license_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN contract_no TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN trade_country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN dest_country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN discharge_port TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN exit_port TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN package_type TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN package_count TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN deal_mode TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN freight TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN premium TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN misc_fee TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN attach_doc TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN marks TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN special_relation TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN price_affect TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN royalty TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN formula_price TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN fixed_price TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN self_declare TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deals ADD COLUMN declarant TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deal_items ADD COLUMN origin_country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deal_items ADD COLUMN dest_country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deal_items ADD COLUMN source_region TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deal_items ADD COLUMN duty_exemption TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE deal_items ADD COLUMN declare_elements TEXT NOT NULL DEFAULT ''",
};
// clang-format on

}  // namespace zv::db
