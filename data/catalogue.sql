-- Catalogue database (DATA/BankSQL.MDB): the catalogue entries, the bank lists behind them and the
-- last bank used. F_Image is left empty here; the builder draws every entry's picture.

CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, F_Image BLOB);

-- Filled by the program at the first bank chosen; delivered empty.
CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);

-- One list per bank group, or one shared list with a filter column: both forms occur in the wild.
CREATE TABLE T_BankList_QH (银行编码 TEXT, 银行名称 TEXT, 开户地区 TEXT, 网点地址 TEXT);
CREATE TABLE T_BankList_CJ (银行编码 TEXT, 银行名称 TEXT);
CREATE TABLE T_BankList (所属 TEXT, 银行编码 TEXT, 银行名称 TEXT, 开户地区 TEXT);
CREATE TABLE T_CorpBankList (所属 TEXT, 银行编码 TEXT, 银行名称 TEXT, 客户经理 TEXT, 网点号 TEXT);

-- Private accounts (F_TYPE 1)
INSERT INTO T_Menu (F_TYPE, F_BankName, F_BankSQL) VALUES
    (1, '青禾银行', 'SELECT 银行编码,银行名称,开户地区,网点地址 FROM T_BankList_QH'),
    (1, '北辰商业银行', 'SELECT 银行编码,银行名称,开户地区 FROM T_BankList WHERE 所属=''BC'''),
    (1, '云岫农村商业银行', 'SELECT 银行名称,银行编码,开户地区 FROM T_BankList WHERE 所属=''YX'''),
    (1, '澄江银行', 'SELECT * FROM T_BankList_CJ'),
    (1, '星桥储蓄银行', 'SELECT 银行编码,银行名称,开户地区 FROM T_BankList WHERE 所属=''XQ'''),
    (1, '南陌银行', 'SELECT 银行编码,银行名称,开户地区 FROM T_BankList WHERE 所属=''NM''');

-- Corporate accounts (F_TYPE 2); two banks appear in both categories under the same name.
INSERT INTO T_Menu (F_TYPE, F_BankName, F_BankSQL) VALUES
    (2, '青禾银行', 'SELECT 银行编码,银行名称,客户经理,网点号 FROM T_CorpBankList WHERE 所属=''QH'''),
    (2, '北辰商业银行', 'SELECT 银行编码,银行名称,客户经理,网点号 FROM T_CorpBankList WHERE 所属=''BC'''),
    (2, '汇川实业银行', 'SELECT 银行编码,银行名称,客户经理,网点号 FROM T_CorpBankList WHERE 所属=''HC'''),
    (2, '东篱发展银行', 'SELECT 银行编码,银行名称,客户经理,网点号 FROM T_CorpBankList WHERE 所属=''DL''');

INSERT INTO T_BankList_QH VALUES
    ('B01', '青禾银行城东支行', '杭州', '城东区望江路118号'),
    ('B02', '青禾银行高新支行', '杭州', '高新区文澜街36号');

INSERT INTO T_BankList_CJ VALUES
    ('B05', '澄江银行滨江支行');

INSERT INTO T_BankList VALUES
    ('BC', 'B03', '北辰商业银行中山路支行', '宁波'),
    ('YX', 'B04', '云岫农商银行营业部', '湖州'),
    ('XQ', 'B06', '星桥储蓄银行解放路支行', '绍兴'),
    -- Listed before its tables exist: choosing it shows the missing-table path.
    ('NM', 'B07', '南陌银行新港支行', '舟山');

INSERT INTO T_CorpBankList VALUES
    ('QH', 'C01', '青禾银行公司业务部', '沈嘉言', '0121'),
    ('BC', 'C02', '北辰商业银行城南支行', '顾以宁', '0307'),
    ('HC', 'C03', '汇川实业银行科创支行', '邵明川', '0415'),
    ('DL', 'C04', '东篱发展银行金融港支行', '陆清和', '0532');
